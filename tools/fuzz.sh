#!/usr/bin/env bash
# Runs one fuzz target for a given time: tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is a name under fuzz/corpus/ (redpane_settings, location_json, ...); with "list" the
# names are printed. Builds the target first in build-fuzz (the fuzz preset: clang,
# VELMORA_FUZZ). The inputs the run finds go to build-fuzz/fuzz-work/TARGET, leaving the small
# corpus in the repository as it is; a crash, a hang or a failed check is written to
# build-fuzz/fuzz-artifacts/TARGET/ - fix it and copy the input into fuzz/corpus/TARGET/. One
# process, no -jobs or -workers: the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "list" ]; then
    ls fuzz/corpus
    exit 0
fi
if [ $# -lt 2 ] || [ ! -d "fuzz/corpus/$1" ]; then
    echo "usage: tools/fuzz.sh TARGET SECONDS [libFuzzer options...]  (tools/fuzz.sh list)" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2

build="build-fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset fuzz >/dev/null
fi
cmake --build "$build" -j 2 --target "fuzz_$target"

work=$build/fuzz-work/$target
artifacts=$build/fuzz-artifacts/$target
mkdir -p "$work" "$artifacts"
export LC_ALL=C
# A target that writes files (location_json) does so in a temporary folder; on a tmpfs the file
# system's syncs cost nothing and the run makes a hundred times more executions.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
    "$work" "fuzz/corpus/$target"
