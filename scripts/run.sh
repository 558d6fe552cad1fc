#!/usr/bin/env bash
# Installs what Vossik needs, builds it and starts the window; without a display the program says to use build/release/cli/vossik-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
VOSSIK_TARGETS="vossik vossik-cli" scripts/build.sh release
exec build/release/ui/vossik "$@"
