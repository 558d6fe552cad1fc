#!/usr/bin/env bash
# Start-up benchmark: time from exec until the window is mapped, for vossik and for a minimal Qt 6
# program with a window of the same size and a memo, nine runs each, alternating, under Xvfb.
# Prints both medians and their ratio, for the wall clock and for the processor time the program
# used (the steadier figure on a busy machine). Usage: bench/startup_bench.sh [path/to/vossik]
set -euo pipefail
cd "$(dirname "$0")/.."
vossik=$(realpath "${1:-build/release/ui/vossik}")
runs=9

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

c++ -std=c++20 -O2 -fPIC bench/StartupMinimalWindow.cpp $(pkg-config --cflags --libs Qt6Widgets) -o "$work/minimal"
c++ -std=c++20 -O2 bench/StartupMapTimer.cpp $(pkg-config --cflags --libs x11) -o "$work/map_timer"

# Xvfb picks a free display itself and writes its number to the descriptor given; it must not
# reset when a program ends, or the next one finds no display while it does.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# One untimed start of each first, so both find the same warm caches.
"$work/map_timer" "$vossik" >/dev/null
"$work/map_timer" "$work/minimal" >/dev/null
for _ in $(seq "$runs"); do
  "$work/map_timer" "$vossik" >>"$work/vossik.ms"
  "$work/map_timer" "$work/minimal" >>"$work/minimal.ms"
done

# The median of column $2 of file $1.
median() { awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
report() {
  local v m
  v=$(median "$work/vossik.ms" "$2")
  m=$(median "$work/minimal.ms" "$2")
  printf '%-10s vossik %6.1f ms  minimal %6.1f ms  ratio %.2f\n' "$1" "$v" "$m" "$(awk -v v="$v" -v m="$m" 'BEGIN { print v / m }')"
}
echo "vossik  wall/cpu ms: $(tr '\n' ' ' <"$work/vossik.ms")"
echo "minimal wall/cpu ms: $(tr '\n' ' ' <"$work/minimal.ms")"
report "wall clock" 1
report "processor" 2
