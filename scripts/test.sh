#!/usr/bin/env bash
# Installs what Vossik needs, builds everything and runs every test: the plain build, the two
# fuzzers for half a minute each, the playback tests under ThreadSanitizer, and the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Debian package's checks. Any failure or
# sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
stage() { printf '\n==== %s\n' "$*"; }

stage "Plain build and every test"
scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j2

stage "Fuzzers, 30 s each with a fixed seed: the engine, and the text reader with the decoder"
CC=clang CXX=clang++ VOSSIK_TARGETS="sequence_fuzzer text_fuzzer listen_fuzzer" \
  scripts/build.sh fuzz -DVOSSIK_FUZZ=ON -DVOSSIK_SANITIZE=fuzzer-no-link,address,undefined
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for fuzzer in sequence text listen; do
  mkdir -p "$work/$fuzzer"
  status=0
  "build/fuzz/fuzz/${fuzzer}_fuzzer" -seed=1 -max_total_time=30 -max_len=4096 -print_final_stats=1 \
    "$work/$fuzzer" "fuzz/corpus-$fuzzer" > "$work/$fuzzer.log" 2>&1 || status=$?
  grep -E '^(stat::|Done|INFO: seed corpus)|ERROR|SUMMARY|broken promise' "$work/$fuzzer.log" || true
  if [ "$status" -ne 0 ]; then tail -n 60 "$work/$fuzzer.log"; exit "$status"; fi
done

stage "Playback tests under ThreadSanitizer"
VOSSIK_TARGETS="player_tests ui_window_tests ui_command_tests window_reliability_tests" \
  scripts/build.sh tsan -DVOSSIK_SANITIZE=thread
ctest --test-dir build/tsan --output-on-failure -R '^player\.' -E '^player\.BuiltinSynth\.'
# The window tests run midicsv from a threaded process, which TSan allows only when told to.
TSAN_OPTIONS="die_after_fork=0 suppressions=$PWD/tests/ui/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -R '^(ui_window_tests|ui_command_tests|window_reliability_tests)$'

stage "Every test under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh asan -DVOSSIK_SANITIZE=address,undefined
ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --test-dir build/asan --output-on-failure -j2

stage "Debian package: built, unpacked and checked"
scripts/package.sh
scripts/check-package.sh build/package/vossik_*_amd64.deb
