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
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The package is made by cpack from the install rules alone: installing must not build the tests.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON \
    -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" >/dev/null
cmake --build "$dir" --target package_files >&2
rm -f "$dir"/velmora_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/velmora_*.deb
