#!/usr/bin/env bash
# Remakes docs/screenshot.png: the real window on a virtual X display, with Latin and Russian text
# typed into it as a user would, grabbed from the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${VOSSIK_SCREENSHOT_DISPLAY:-}" ]; then
  scripts/install-deps.sh
  VOSSIK_TARGETS=vossik scripts/build.sh release
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
  exec env VOSSIK_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0"
fi

build/release/ui/vossik &
vossik=$!
trap 'kill "$vossik" 2>/dev/null || true' EXIT
window=$(xdotool search --sync --onlyvisible --name '^Vossik ')
sleep 1
# Replace the starting text in the text box (the window's first control) with the example.
xdotool mousemove --window "$window" 150 120 click 1
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" --delay 30 'Hello from Vossik'
xdotool key --window "$window" Return
xdotool type --window "$window" --delay 30 'Привет, мир!'
xdotool mousemove 1000 750
sleep 1
import -window "$window" docs/screenshot.png
echo "docs/screenshot.png: $(identify -format '%wx%h' docs/screenshot.png)"
