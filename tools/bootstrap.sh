#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages when missing.
# Idempotent: prints nothing and installs nothing when all is there.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
    shellcheck pyflakes3
    qtbase5-dev qtbase5-dev-tools libqt5svg5-dev
    libcurl4-openssl-dev nlohmann-json3-dev libnova-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libx11-dev libxext-dev xvfb xauth xdotool x11-utils x11-apps imagemagick openbox
    g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix dpkg-dev
    wine64 fonts-wine nsis trayer
    fonts-dejavu-core fonts-liberation locales-all
    valgrind python3 openssl
    dbus-x11 at-spi2-core python3-pyatspi
    dpkg-dev fakeroot desktop-file-utils appstream lintian librsvg2-bin gzip man-db util-linux ccache
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "bootstrap: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
# Waits for another apt or dpkg to finish instead of failing at once.
$SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" \
    >/dev/null
