#!/usr/bin/env bash
# Installs every Debian package Vossik needs to build, run and test; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  qt6-base-dev libgl-dev libicu-dev libxcb1-dev libfontconfig-dev
  librtmidi-dev libasound2-dev libjack-dev libfluidsynth-dev libglib2.0-dev timgm6mb-soundfont libsndfile1-dev libpulse-dev
  libcli11-dev nlohmann-json3-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-core
  midicsv morse2ascii multimon-ng ebook2cw sox unzip musescore3 lilypond jackd1 xvfb xauth bsdutils diffutils
  pulseaudio pulseaudio-utils libasound2-plugins stress-ng libpulse-dev
  pipewire pipewire-bin wireplumber pipewire-pulse dbus
  librsvg2-bin dpkg-dev desktop-file-utils appstream lintian man-db imagemagick xdotool libx11-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

export DEBIAN_FRONTEND=noninteractive
install=(apt-get install -y -q --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -q
  "${install[@]}"
  exit 0
fi
# Not root: through sudo when it is there and allowed, else one message that says what to run as root.
if command -v sudo >/dev/null && sudo -v; then
  sudo apt-get update -q
  sudo DEBIAN_FRONTEND=noninteractive "${install[@]}"
  exit 0
fi
echo "Vossik needs these Debian packages, and installing them needs root (sudo is missing or refused):" >&2
echo "  ${missing[*]}" >&2
echo "Run as root:  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
exit 1
