#!/usr/bin/env bash
# Checks a built vossik .deb as a user's machine would see it: unpacked into a scratch folder,
# every shared library its programs need found, both programs answering, a piece of text
# encoded, the desktop entry, AppStream data and manual pages valid, and lintian without errors.
set -euo pipefail
deb=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
bin=$root/usr/bin

for program in "$bin"/vossik "$bin"/vossik-cli; do
  missing=$(ldd "$program" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$(basename "$program") needs libraries this machine lacks: $missing"
done
# Play loads FluidSynth, RtMidi and a General MIDI SoundFont only when it starts, so dpkg-shlibdeps
# may not see them: the package must still depend on all three.
grep -q 'libfluidsynth3' <<<"$depends" || fail "Depends lacks libfluidsynth3: $depends"
grep -q 'librtmidi6' <<<"$depends" || fail "Depends lacks librtmidi6: $depends"
grep -q 'timgm6mb-soundfont | fluid-soundfont-gm' <<<"$depends" || fail "Depends lacks a SoundFont: $depends"

[ "$("$bin"/vossik-cli --version)" = "vossik-cli $version" ] || fail "vossik-cli --version is not $version"
[ "$("$bin"/vossik-cli "SOS")" = "... --- ..." ] || fail "vossik-cli does not encode SOS"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin"/vossik --version)" = "vossik $version" ] \
  || fail "vossik --version without a display is not $version"

desktop-file-validate "$root"/usr/share/applications/org.vossik.Vossik.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/org.vossik.Vossik.metainfo.xml
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# Errors fail the run; warnings and information are shown for review.
lintian --fail-on error --display-info "$deb"
echo "check-package: $(basename "$deb") passed"
