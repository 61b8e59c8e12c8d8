#!/usr/bin/env bash
# Builds the Debian package of every program: tools/package.sh [BUILD_DIR]   (default build-deb)
# Compiles only what the package holds, with Debian's hardening flags (dpkg-buildflags), and makes
# BUILD_DIR/velmora_<version>_<arch>.deb with CPack from the install rules; prints its path last.
# Install it with: sudo apt install ./build-deb/velmora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/bootstrap.sh
dir=${1:-build-deb}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# The deb preset (CMakePresets.json) takes Debian's flags from these.
VELMORA_DEB_CFLAGS="$(flags CFLAGS) $(flags CPPFLAGS)"
VELMORA_DEB_CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)"
VELMORA_DEB_LDFLAGS=$(flags LDFLAGS)
export VELMORA_DEB_CFLAGS VELMORA_DEB_CXXFLAGS VELMORA_DEB_LDFLAGS
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The package is made by cpack from the install rules alone: installing must not build the tests.
cmake --preset deb -B "$dir" "${launcher[@]}" >/dev/null
cmake --build "$dir" --target package_files >&2
rm -f "$dir"/velmora_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/velmora_*.deb
