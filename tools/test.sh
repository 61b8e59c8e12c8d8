#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the fuzz targets over their corpora. Needs no display: widget
# tests use Qt's offscreen platform and the end-to-end tests start their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/bootstrap.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON \
    -DVELMORA_REQUIRE_CROSS_CHECK=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The sanitizer run skips the checks that do not run project code (formatting, cross compile) and
# the gallery's films, whose kit windows the programs' own filmed runs also show; this keeps the
# whole command within 15 minutes on two cores.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON \
    >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'format|cross' \
    -E '^night_gallery_film_'

# The fuzz targets, built with clang, each run once over its corpus in fuzz/corpus/ (seconds):
# the inputs that once crashed a reader stay fixed. tools/fuzz.sh runs a target for longer.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz

# The Debian package: built by tools/package.sh in build-deb/ (only what it holds, with Debian's
# hardening flags), checked by desktop-file-validate, appstreamcli and lintian, installed into a
# scratch root, each program started from its menu entry by an ordinary user and filmed, then
# removed (tools/test_package.py).
deb=$(./tools/package.sh build-deb | tail -n 1)
cmake --build build-deb --target night_film >/dev/null
python3 tools/test_package.py --deb "$deb" --film build-deb/bin/night_film
