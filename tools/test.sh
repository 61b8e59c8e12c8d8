#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the fuzz targets over their corpora and the Debian package; and,
# beside those three, the Windows build under Wine. Needs no display: widget tests use Qt's
# offscreen platform and the end-to-end tests start their own Xvfb. Each stage says how long it
# took.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/bootstrap.sh
jobs=$(nproc 2>/dev/null || echo 2)

# Every build goes through ccache, kept in the same cache folder as the Windows libraries, so that a
# machine that keeps that folder rebuilds only what changed. Paths are taken relative to the clone,
# so a clone elsewhere finds the same entries.
cache=${XDG_CACHE_HOME:-$HOME/.cache}/velmora
export CCACHE_DIR=${CCACHE_DIR:-$cache/ccache} CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
# The test drivers below and the scripts they start import the harness in testing/.
export PYTHONPATH=$PWD/testing
stage_start=$SECONDS
stage() { echo "test: $1 took $((SECONDS - stage_start)) s" >&2; stage_start=$SECONDS; }

# The Windows libraries, built from Debian's source packages the first time (about half an hour
# of both cores, so alone, not beside tests that watch the clock); with the cache complete this
# does nothing.
./tools/build-windows-libs.sh >/dev/null
stage "the Windows libraries"

# Each stage is a preset of CMakePresets.json (configure, build and test alike), so that
# "cmake --preset asan && cmake --build --preset asan && ctest --preset asan" repeats one alone.
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
stage "the normal build and its tests"

# The Windows stage (tools/test-windows.sh: the cross build, the logic tests, the tools, the
# Windows paths at 100 % and 200 %, the films, the zip and the installer, all under Wine) runs
# beside the next three: most of its time is spent waiting for Wine. It takes the command-line tools and the filming tool from
# build/. Its report follows theirs.
win_log=build/test-windows.log
win_start=$SECONDS
./tools/test-windows.sh >"$win_log" 2>&1 &
win_pid=$!
trap 'kill "$win_pid" 2>/dev/null || true' EXIT

# The sanitizer run skips the checks that do not run project code (formatting, cross compile) and
# the gallery's films, whose kit windows the programs' own filmed runs also show (the asan test
# preset's filters).
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
stage "the sanitizer build and its tests"

# The fuzz targets, built with clang, each run once over its corpus in fuzz/corpus/ (seconds):
# the inputs that once crashed a reader stay fixed. tools/fuzz.sh runs a target for longer.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
stage "the fuzz targets"

# The Debian package: built by tools/package.sh in build-deb/ (only what it holds, with Debian's
# hardening flags), checked by desktop-file-validate, appstreamcli and lintian, installed into a
# scratch root, each program started from its menu entry by an ordinary user and filmed, then
# removed (testing/test_package.py).
deb=$(./tools/package.sh build-deb | tail -n 1)
cmake --build build-deb --target night_film >/dev/null
python3 testing/test_package.py --deb "$deb" --film build-deb/bin/night_film
stage "the Debian package"

win_status=0
wait "$win_pid" || win_status=$?
trap - EXIT
cat "$win_log"
echo "test: the Windows stage took $((SECONDS - win_start)) s, beside the three before it" >&2
exit "$win_status"
