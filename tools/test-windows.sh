#!/usr/bin/env bash
# The Windows stage of the test command: builds the Windows libraries when the cache lacks them
# (tools/build-windows-libs.sh), cross-builds everything for x86_64-w64-mingw32 with warnings as
# errors into build-win/, runs the logic tests under Wine, compares the command-line tools with
# the native build's on a table of arguments, and films the four programs under Wine.
#
#   tools/test-windows.sh            the whole stage (the native build in build/ must exist, as
#                                    tools/test.sh leaves it; missing tools are built there)
#   VELMORA_WIN_STEPS="build logic"  only some steps: build logic tools desktop film package
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
export PYTHONPATH=$ROOT/testing
jobs=$(nproc 2>/dev/null || echo 2)
STEPS=" ${VELMORA_WIN_STEPS:-build logic tools desktop film package} "
step() { [[ "$STEPS" == *" $1 "* ]]; }
stamp=$SECONDS
timing() { echo "test-windows: $1 took $((SECONDS - stamp)) s" >&2; stamp=$SECONDS; }

# --- the libraries (from the cache when it is complete) ----------------------------------------
prefix_lines=$(tools/build-windows-libs.sh)
mapfile -t PREFIXES <<<"$prefix_lines"
timing "libraries"
QT_PREFIX=$(printf '%s\n' "${PREFIXES[@]}" | grep '/qtbase-')
QTSVG_PREFIX=$(printf '%s\n' "${PREFIXES[@]}" | grep '/qtsvg-')

# --- what the stage takes from the native build ------------------------------------------------
native=(build/bin/skyclock/wmm-point build/bin/skyclock/sky-events build/bin/exposcope/exposcope-calc
        build/bin/night_film)
for f in "${native[@]}"; do
    if [ ! -x "$f" ]; then
        [ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DVELMORA_WERROR=ON >/dev/null
        cmake --build build -j "$jobs" --target wmm-point sky-events exposcope-calc night_film
        break
    fi
done

# --- the cross build ---------------------------------------------------------------------------
BUILD=$ROOT/build-win
if step build; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
                                              -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    VELMORA_WIN_PREFIX_PATH=$(IFS=';'; echo "${PREFIXES[*]}") cmake --preset win64 \
        "${launcher[@]}" >/dev/null
    cmake --build --preset win64 -j "$jobs"
    timing "Windows build"
fi

MINGW_RUNTIME=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
WINPTHREAD=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")

# --- Wine: a prefix of the build's own, the DLLs on its path -----------------------------------
export WINEPREFIX=$BUILD/wine-prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$QT_PREFIX/bin;$QTSVG_PREFIX/bin;$MINGW_RUNTIME;$WINPTHREAD"
export QT_PLUGIN_PATH=$QT_PREFIX/plugins
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    tools/wine-run.sh wineboot -i >/dev/null 2>&1 || true
    # The registry reaches the disk when the server ends.
    "$WINESERVER" -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "test-windows: wineboot failed" >&2; exit 1; }
fi
# The runs at 200 % keep their desktop's scale in a prefix of their own (a copy), so that they
# run beside those at 100 %.
PREFIX_192=$BUILD/wine-prefix-192
if { step desktop || step film; } && [ ! -f "$PREFIX_192/system.reg" ]; then
    rm -rf "$PREFIX_192.part"
    cp -a "$WINEPREFIX" "$PREFIX_192.part"
    mv "$PREFIX_192.part" "$PREFIX_192"
fi
timing "Wine prefix"

# --- three lanes at once, each with its own prefix and X displays ------------------------------
# Most of their time is spent waiting for Wine and for the filmed steps, not computing.
lane_100() {
    # One wineserver for the lane's logic tests, with Wine's helper processes started here (so
    # that they hold no test's output open): each Windows process then starts in a fraction of
    # the time. The desktop test and the films end it to start theirs on their own displays.
    "$WINESERVER" -p
    tools/wine-run.sh wineboot -u </dev/null >/dev/null 2>&1 || true
    if step logic; then
        ctest --preset win64 -j "$jobs"
        timing "logic tests under Wine"
    fi
    # The command-line tools against the native build's.
    if step tools; then
        python3 testing/compare_windows_tools.py --native "$ROOT/build/bin" --windows "$BUILD/bin" \
            --wine "$ROOT/tools/wine-run.sh" --source "$ROOT"
        timing "tool comparison"
    fi
    desktop_and_films 96
}

# The Windows paths on a Windows desktop, then the four programs filmed, at one scale.
desktop_and_films() {
    if step desktop; then
        python3 testing/test_windows_desktop.py --build "$BUILD" --wine "$ROOT/tools/wine-run.sh" \
            --dpi "$1"
        timing "Windows desktop under Wine at $1 dpi"
    fi
    if step film; then
        python3 testing/film_windows.py --build "$BUILD" --film "$ROOT/build/bin/night_film" \
            --wine "$ROOT/tools/wine-run.sh" --source "$ROOT" --dpi "$1"
        timing "filmed runs under Wine at $1 dpi"
    fi
}

lane_200() {
    export WINEPREFIX=$PREFIX_192
    desktop_and_films 192
}

# The zip and the installer, tested in a clean prefix of their own as an ordinary user.
lane_package() {
    step package || return 0
    version=${VELMORA_VERSION:-$(git describe --tags --always 2>/dev/null || echo 0)}
    dist=$BUILD/dist
    zip=$(python3 tools/package-windows.py --build "$BUILD" --qt "$QT_PREFIX" \
        --qt-module "$QTSVG_PREFIX" --runtime "$MINGW_RUNTIME" --runtime "$WINPTHREAD" \
        --version "$version" --out "$dist")
    makensis -V2 -DVERSION="$version" -DSTAGE="$dist/velmora-$version-win64" \
        -DOUT="$dist/velmora-$version-win64-setup.exe" tools/windows/velmora.nsi
    python3 testing/test_windows_package.py --zip "$zip" --setup "$dist/velmora-$version-win64-setup.exe" \
        --wine "$ROOT/tools/wine-run.sh" --prefix "$BUILD/wine-clean"
    timing "zip and installer under Wine"
}

lanes=(100 200 package)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true
      "$WINESERVER" -k 2>/dev/null || true
      WINEPREFIX=$PREFIX_192 "$WINESERVER" -k 2>/dev/null || true' EXIT
for lane in "${lanes[@]}"; do
    (set -e; stamp=$SECONDS; "lane_$lane") >"$BUILD/lane-$lane.log" 2>&1 &
    pids+=($!)
done
failed=()
for i in "${!lanes[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    echo "test-windows: ---- lane ${lanes[$i]} ----"
    cat "$BUILD/lane-${lanes[$i]}.log"
    [ "$status" -eq 0 ] || failed+=("${lanes[$i]}")
done
pids=()
timing "the lanes"
if [ ${#failed[@]} -gt 0 ]; then
    echo "test-windows: FAILED in lane ${failed[*]}" >&2
    exit 1
fi
echo "test-windows: passed"
