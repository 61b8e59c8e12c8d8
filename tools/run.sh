#!/usr/bin/env bash
# Builds one program and starts it from its folder in the build tree: tools/run.sh redpane
set -euo pipefail
program=${1:?usage: tools/run.sh redpane|trailstop|skyclock|exposcope}
shift
cd "$(dirname "$0")/.."
./tools/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target "$program"
exec "build/bin/$program/$program" "$@"
