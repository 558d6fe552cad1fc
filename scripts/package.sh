#!/usr/bin/env bash
# Builds the Debian package build/package/vossik_<version>_amd64.deb: a Release build for /usr
# with Debian's hardening flags, the programs only, packed by CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  scripts/build.sh package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
cd build/package
rm -f vossik_*.deb
cpack -G DEB >/dev/null
ls "$PWD"/vossik_*.deb
