#!/usr/bin/env bash
# Builds one program and starts it from its folder in the build tree, with any further arguments:
#   tools/run.sh skyclock|trailstop|redpane|exposcope [ARG...]
set -euo pipefail
usage="usage: tools/run.sh skyclock|trailstop|redpane|exposcope [ARG...]"
program=${1:-}
case "$program" in
skyclock | trailstop | redpane | exposcope) shift ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")/.."
./tools/bootstrap.sh
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build --target "$program"
exec "build/bin/$program/$program" "$@"
