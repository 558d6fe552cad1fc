#!/usr/bin/env bash
# Remakes docs/score.png: vossik-cli writes "SOS TEST" as sheet music in 4/4 and in 6/8, LilyPond
# engraves each score, and the two pictures are stacked into one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
VOSSIK_TARGETS=vossik-cli scripts/build.sh release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for meter in 4/4 6/8; do
  name=score-${meter/\//-}
  build/release/cli/vossik-cli --musical --meter "$meter" --dot 1/16 -o "$work/$name.musicxml" "SOS TEST" >/dev/null
  # Engraved exactly as LilyPond users get it; musicxml2ly numbers every line of lyrics ("1.").
  musicxml2ly -o "$work/$name.ly" "$work/$name.musicxml" 2>/dev/null
  (cd "$work" && HOME="$work" lilypond --png -dcrop -dresolution=110 "$name.ly" 2>/dev/null)
done
convert "$work/score-4-4.cropped.png" "$work/score-6-8.cropped.png" -strip -background white -splice 0x24 -append \
  +repage -bordercolor white -border 16 docs/score.png
echo "docs/score.png: $(identify -format '%wx%h' docs/score.png)"
