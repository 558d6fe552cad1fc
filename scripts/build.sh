#!/usr/bin/env bash
# Configures and builds Vossik into build/DIR; further arguments go to cmake's configure step,
# and VOSSIK_TARGETS (space-separated) limits the build to those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake -S . -B "build/$dir" "$@" >/dev/null
targets=()
for t in ${VOSSIK_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "build/$dir" -j2 "${targets[@]}"
