#!/usr/bin/env bash
# Configures and builds Vossik into build/DIR (default build/release); extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-release}; shift || true
cmake -S . -B "build/$dir" "$@" >/dev/null
cmake --build "build/$dir" -j2
