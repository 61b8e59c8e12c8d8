#!/usr/bin/env bash
# Builds the libraries the Windows (x86_64-w64-mingw32) build links against from Debian's own
# source packages: Qt's qtbase and qtsvg, libcurl (Schannel: Windows' own TLS), libnova, GoogleTest
# and the nlohmann JSON headers. Each goes into a folder of its own in the cache,
#   ${XDG_CACHE_HOME:-$HOME/.cache}/velmora/win64/<package>-<version>-<key>/
# where <key> hashes the compiler, the flags and this script's recipe for it; a folder counts only
# once its build finished (.complete). With every folder complete the script touches nothing (no
# apt, no network) and prints the CMake prefix path, one folder per line, on stdout.
#
#   tools/build-windows-libs.sh            build what is missing, print the prefix path
#   tools/build-windows-libs.sh --check    exit 1 if anything is missing, build nothing
#   tools/build-windows-libs.sh qtbase     only the named libraries (json googletest libnova
#                                          curl qtbase qtsvg)
#
# The source versions are those of the host's development packages (tools/bootstrap.sh installs
# them), so the Windows build uses the same Qt, curl and libnova as the Linux build. Heavy builds
# run under nice -n 19. VELMORA_WIN_JOBS sets the parallel jobs (default: nproc).
set -euo pipefail

HOST=x86_64-w64-mingw32
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/velmora/win64
JOBS=${VELMORA_WIN_JOBS:-$(nproc 2>/dev/null || echo 2)}
SCRIPT_DIR=$(cd "$(dirname "$0")" && pwd)
CHECK_ONLY=0
[ "${1:-}" = "--check" ] && { CHECK_ONLY=1; shift; }
ONLY=" $* " # names of the libraries to build; all when empty

log() { echo "build-windows-libs: $*" >&2; }
die() { log "$*"; exit 1; }

# Version of an installed Debian package, e.g. 5.15.8+dfsg-11+deb12u3.
pkg_version() {
    dpkg-query -W -f='${Version}' "$1" 2>/dev/null || die "$1 is not installed: run tools/bootstrap.sh"
}

# A short hash of everything that decides a library's build.
recipe_key() { printf '%s\n' "$@" | sha256sum | cut -c1-12; }

for tool in $HOST-gcc-posix $HOST-g++-posix $HOST-windres cmake ninja; do
    command -v "$tool" >/dev/null || die "$tool not found: run tools/bootstrap.sh"
done
COMPILER="$($HOST-g++-posix -dumpfullversion) $(pkg_version g++-mingw-w64-x86-64-posix)"
TOOLCHAIN_FILE=$SCRIPT_DIR/../cmake/mingw-w64-x86_64.cmake

# --- the recipes ---------------------------------------------------------------------------
QT_SRC=qtbase-opensource-src
QT_VERSION=$(pkg_version qtbase5-dev)
# Only the modules the programs use (Core, Concurrent, Gui, Widgets, Network, Test) and the plugins
# they load.
QT_FLAGS=(-opensource -confirm-license -release -shared -platform linux-g++ -xplatform win32-g++
    -no-opengl -no-icu -no-dbus -no-ssl -no-feature-tabletevent
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
    -no-feature-sql -no-feature-xml -no-feature-direct2d
    -nomake examples -nomake tests -no-compile-examples)

# Qt Svg, for sky-events' SVG charts: built with the qmake of the qtbase above, into a folder of its
# own; its key names that qtbase's folder, so that a new qtbase rebuilds it.
QTSVG_SRC=qtsvg-opensource-src
QTSVG_VERSION=$(pkg_version libqt5svg5-dev)

CURL_SRC=curl
CURL_VERSION=$(pkg_version libcurl4-openssl-dev)
CURL_FLAGS=(-DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON
    -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF
    -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF
    -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none)

NOVA_SRC=libnova
NOVA_VERSION=$(pkg_version libnova-dev)
NOVA_FLAGS=(-O2 -DNDEBUG)

GTEST_SRC=googletest
GTEST_VERSION=$(pkg_version libgtest-dev)
GTEST_FLAGS=(-DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF -DCMAKE_BUILD_TYPE=Release)

JSON_SRC=nlohmann-json3
JSON_VERSION=$(pkg_version nlohmann-json3-dev)
JSON_FLAGS=(-DJSON_BuildTests=OFF -DJSON_Install=ON)

# The key hashes the compiler, the flags and the recipe's revision. A change to a build_<name>
# recipe below that alters its result must also bump its REVISION_<name>, so that it rebuilds.
# shellcheck disable=SC2034 # read through ${!revision} in prefix_for
REVISION_libnova=2
prefix_for() { # name version flags...
    local name=$1 version=$2; shift 2
    local key revision=REVISION_$name
    key=$(recipe_key "$COMPILER" "${!revision:-1}" "$@")
    echo "$CACHE/$name-${version//[:~]/_}-$key"
}

# --- fetching sources --------------------------------------------------------------------------
ensure_deb_src() {
    # shellcheck disable=SC2016 # apt's own template, not the shell's
    if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx 'Sources'; then
        return
    fi
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    log "adding the Debian source entry apt-get source needs"
    # Every deb822 'Types: deb' entry of the system gets a 'deb-src' twin.
    local f out=/etc/apt/sources.list.d/velmora-deb-src.sources
    for f in /etc/apt/sources.list.d/*.sources; do
        [ "$f" = "$out" ] && continue
        grep -q '^Types:.*\bdeb\b' "$f" || continue
        sed -e 's/^Types:.*/Types: deb-src/' "$f"
        echo
    done | $sudo tee "$out" >/dev/null
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | $sudo tee -a \
            /etc/apt/sources.list.d/velmora-deb-src.list >/dev/null
    fi
    $sudo apt-get update -qq >/dev/null
}

# fetch_source <source package> <version> -> prints the unpacked source folder
fetch_source() {
    local pkg=$1 version=$2 dir=$CACHE/src/$1-${2//[:~]/_}
    if [ ! -f "$dir/.unpacked" ]; then
        ensure_deb_src
        rm -rf "$dir" && mkdir -p "$dir"
        log "apt-get source $pkg=$version"
        (cd "$dir" && apt-get source -qq "$pkg=$version" >/dev/null 2>"$dir/apt.log") ||
            die "apt-get source $pkg=$version failed: $(cat "$dir/apt.log")"
        touch "$dir/.unpacked"
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# A folder of compiler names for build systems that take a prefix (Qt's CROSS_COMPILE): the
# posix thread model's gcc and g++ under the plain names, the binutils as they are.
posix_tool_dir() {
    local dir=$CACHE/posix-bin t
    mkdir -p "$dir"
    for t in gcc g++; do ln -sf "$(command -v $HOST-$t-posix)" "$dir/$HOST-$t"; done
    for t in ar ranlib nm objcopy objdump strip windres ld as dlltool; do
        ln -sf "$(command -v $HOST-$t)" "$dir/$HOST-$t"
    done
    echo "$dir"
}

# --- the builds --------------------------------------------------------------------------------
build_qtbase() { # prefix flags...
    local prefix=$1; shift
    local src build tools
    src=$(fetch_source $QT_SRC "$QT_VERSION")
    tools=$(posix_tool_dir)
    build=$prefix.build
    rm -rf "$build" && mkdir -p "$build"
    log "qtbase: configure (log: $build/build.log)"
    (cd "$build" && nice -n 19 "$src/configure" -prefix "$prefix" "$@" \
        -device-option CROSS_COMPILE="$tools/$HOST-") >"$build/build.log" 2>&1 ||
        die "qtbase configure failed, see $build/build.log"
    log "qtbase: build with $JOBS jobs (tens of minutes the first time)"
    (cd "$build" && nice -n 19 make -j"$JOBS" && nice -n 19 make install) >>"$build/build.log" 2>&1 ||
        die "qtbase build failed, see $build/build.log"
    rm -rf "$build"
}

# A Qt module is built by qmake, whose install goes into the Qt prefix it belongs to: it is
# installed under a staging root instead and the Qt prefix's part of it moved into its own folder.
# Its CMake files find Qt's other modules through the caller's find_package(Qt5 ...).
build_qtsvg() { # prefix qtbase-folder
    local prefix=$1 qt=$CACHE/$2
    local src build
    [ -f "$qt/.complete" ] || die "qtsvg needs qtbase built first"
    src=$(fetch_source $QTSVG_SRC "$QTSVG_VERSION")
    build=$prefix.build
    rm -rf "$build" && mkdir -p "$build/obj" "$build/root"
    log "qtsvg: build with $JOBS jobs (log: $prefix.log)"
    (cd "$build/obj" && nice -n 19 "$qt/bin/qmake" "$src/qtsvg.pro" &&
        nice -n 19 make -j"$JOBS" && make install INSTALL_ROOT="$build/root") >"$prefix.log" 2>&1 ||
        die "qtsvg build failed, see $prefix.log"
    mkdir -p "$prefix"
    cp -a "$build/root$qt/." "$prefix/"
    [ -f "$prefix/lib/cmake/Qt5Svg/Qt5SvgConfig.cmake" ] || die "qtsvg: no CMake files installed"
    rm -rf "$build"
}

build_cmake_package() { # prefix source-folder flags...
    local prefix=$1 src=$2; shift 2
    local build=$prefix.build
    rm -rf "$build"
    # shellcheck disable=SC2015 # each step ends the script with die when it fails
    nice -n 19 cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@" >"$prefix.log" 2>&1 &&
        nice -n 19 cmake --build "$build" -j "$JOBS" >>"$prefix.log" 2>&1 &&
        nice -n 19 cmake --install "$build" >>"$prefix.log" 2>&1 ||
        die "$(basename "$src") failed, see $prefix.log"
    rm -rf "$build"
}

build_curl() {
    local prefix=$1; shift
    build_cmake_package "$prefix" "$(fetch_source $CURL_SRC "$CURL_VERSION")" "$@"
}

build_googletest() {
    local prefix=$1; shift
    build_cmake_package "$prefix" "$(fetch_source $GTEST_SRC "$GTEST_VERSION")" "$@"
}

build_json() {
    local prefix=$1; shift
    build_cmake_package "$prefix" "$(fetch_source $JSON_SRC "$JSON_VERSION")" "$@"
}

# libnova's own builds (autotools; a CMake file without its config.h) predate cross compiling to
# 64-bit Windows; its C files build directly, with the config.h its configure would write for
# mingw-w64 (the long-double functions present, so the results match the Linux build's). Its
# julian_day.c asks for a 32-bit time_t on every MinGW target, which a 64-bit C runtime refuses:
# that request is kept to 32-bit targets, and its one use of a time_t from a struct timeval (whose
# seconds are a 32-bit long on Windows) goes through a time_t of its own.
build_libnova() {
    local prefix=$1; shift
    local src build f
    src=$(fetch_source $NOVA_SRC "$NOVA_VERSION")
    build=$prefix.build
    rm -rf "$build" && mkdir -p "$build/src" "$prefix/lib" "$prefix/include/libnova"
    cp "$src"/src/*.c "$build/src/"
    sed -i 's/^\([[:space:]]*#[[:space:]]*define[[:space:]]\+_USE_32BIT_TIME_T\)[[:space:]]*$/#ifndef _WIN64\n\1\n#endif/' \
        "$build"/src/*.c
    sed -i 's/gmt = gmtime(&tv.tv_sec);/{ time_t sec = tv.tv_sec; gmt = gmtime(\&sec); }/' \
        "$build/src/julian_day.c"
    grep -q 'gmtime(&sec)' "$build/src/julian_day.c" || die "libnova: julian_day.c has changed"
    for f in ACOSL ASINL ATAN2L CBRT COSL SINL MODF POW ROUND SQRT STRCHR STRPBRK GETTIMEOFDAY \
        STDINT_H STDLIB_H STRING_H STRINGS_H INTTYPES_H MALLOC_H MEMORY_H SYS_STAT_H SYS_TYPES_H \
        UNISTD_H; do
        echo "#define HAVE_$f 1"
    done >"$build/src/config.h"
    echo "#define STDC_HEADERS 1" >>"$build/src/config.h"
    for f in "$build"/src/*.c; do
        nice -n 19 $HOST-gcc-posix "$@" -I"$build/src" -I"$src/src" -c "$f" -o "${f%.c}.o" \
            2>>"$prefix.log" || die "libnova: $f failed, see $prefix.log"
    done
    rm -f "$prefix/lib/libnova.a"
    $HOST-ar rcs "$prefix/lib/libnova.a" "$build"/src/*.o
    cp "$src"/src/libnova/*.h "$prefix/include/libnova/"
    rm -rf "$build"
}

# --- driver ------------------------------------------------------------------------------------
mkdir -p "$CACHE"
missing=0
prefixes=()
run() { # name version flags...
    local name=$1 version=$2; shift 2
    local prefix
    prefix=$(prefix_for "$name" "$version" "$@")
    prefixes+=("$prefix")
    [ "$ONLY" != "  " ] && [[ "$ONLY" != *" $name "* ]] && return
    [ -f "$prefix/.complete" ] && return
    missing=1
    [ $CHECK_ONLY -eq 1 ] && { log "missing: $name $version"; return; }
    local t0=$SECONDS
    log "building $name $version into $prefix"
    rm -rf "$prefix"
    "build_$name" "$prefix" "$@"
    touch "$prefix/.complete"
    # Builds of other versions or flags are of no further use.
    find "$CACHE" -maxdepth 1 -name "$name-*" ! -path "$prefix" ! -path "$prefix.*" \
        -exec rm -rf {} +
    log "$name done in $((SECONDS - t0)) s"
}

# One build at a time: a second run (another clone, a second test command) waits here and then
# finds the libraries complete.
if [ $CHECK_ONLY -eq 0 ]; then
    exec 9>"$CACHE/.lock"
    if ! flock -n 9; then
        log "waiting for another build of the Windows libraries to finish"
        flock 9
    fi
fi

run json "$JSON_VERSION" "${JSON_FLAGS[@]}"
run googletest "$GTEST_VERSION" "${GTEST_FLAGS[@]}"
run libnova "$NOVA_VERSION" "${NOVA_FLAGS[@]}"
run curl "$CURL_VERSION" "${CURL_FLAGS[@]}"
run qtbase "$QT_VERSION" "${QT_FLAGS[@]}"
run qtsvg "$QTSVG_VERSION" "$(basename "$(prefix_for qtbase "$QT_VERSION" "${QT_FLAGS[@]}")")"

[ $CHECK_ONLY -eq 1 ] && [ $missing -eq 1 ] && exit 1
[ "$ONLY" != "  " ] && exit 0
printf '%s\n' "${prefixes[@]}"
