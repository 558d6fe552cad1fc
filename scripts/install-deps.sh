#!/usr/bin/env bash
# Installs every Debian package Vossik needs to build, run and test; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  qt6-base-dev libgl-dev libicu-dev libxcb1-dev
  librtmidi-dev libasound2-dev libjack-dev libfluidsynth-dev libglib2.0-dev timgm6mb-soundfont libsndfile1-dev libpulse-dev
  libcli11-dev nlohmann-json3-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-core
  midicsv morse2ascii multimon-ng ebook2cw sox unzip musescore3 lilypond jackd1 xvfb xauth bsdutils diffutils
  pulseaudio pulseaudio-utils libasound2-plugins stress-ng
  librsvg2-bin dpkg-dev desktop-file-utils appstream lintian man-db imagemagick xdotool libx11-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
