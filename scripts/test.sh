#!/usr/bin/env bash
# Installs what Vossik needs, builds everything and runs every test: the plain build, the engine
# fuzzer for a minute, the playback tests under ThreadSanitizer, and the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
stage() { printf '\n==== %s\n' "$*"; }

stage "Plain build and every test"
scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j2

stage "Engine fuzzer, 60 s with a fixed seed"
CC=clang CXX=clang++ VOSSIK_TARGETS=sequence_fuzzer \
  scripts/build.sh fuzz -DVOSSIK_FUZZ=ON -DVOSSIK_SANITIZE=fuzzer-no-link,address,undefined
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
build/fuzz/fuzz/sequence_fuzzer -seed=1 -max_total_time=60 -max_len=4096 -print_final_stats=1 \
  "$work" fuzz/corpus > "$work/fuzz.log" 2>&1 || status=$?
grep -E '^(stat::|Done|INFO: seed corpus)|ERROR|SUMMARY|broken promise' "$work/fuzz.log" || true
if [ "$status" -ne 0 ]; then tail -n 60 "$work/fuzz.log"; exit "$status"; fi

stage "Playback tests under ThreadSanitizer"
VOSSIK_TARGETS="player_tests ui_window_tests ui_command_tests window_reliability_tests" \
  scripts/build.sh tsan -DVOSSIK_SANITIZE=thread
ctest --test-dir build/tsan --output-on-failure -R '^player\.' -E '^player\.BuiltinSynth\.'
# The window tests run midicsv from a threaded process, which TSan allows only when told to.
TSAN_OPTIONS="die_after_fork=0 suppressions=$PWD/tests/ui/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -R '^(ui_window_tests|ui_command_tests|window_reliability_tests)$'

stage "Every test under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh asan -DVOSSIK_SANITIZE=address,undefined
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --test-dir build/asan --output-on-failure -j2
