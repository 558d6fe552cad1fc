#!/usr/bin/env bash
# Installs what Vossik needs, builds it and starts the window (or says how to use the CLI without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
VOSSIK_TARGETS="vossik vossik-cli" scripts/build.sh release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: Vossik's window needs one. Without it, use build/release/cli/vossik-cli --help." >&2
  exit 1
fi
exec build/release/ui/vossik "$@"
