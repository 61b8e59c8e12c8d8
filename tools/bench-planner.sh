#!/usr/bin/env bash
# Times a year of nights at one site: `sky-events --nights 366` beside the same year of twilight,
# sun and moon events and moon-free windows computed by Astronomy Engine (npm: astronomy-engine)
# under Node.js, in one run. A benchmark to read, not a test: it prints the figures and the ratio.
#   tools/bench-planner.sh [BUILD_DIR]        (default: build)
# Astronomy Engine is installed once into a scratch folder outside the repository
# (VELMORA_AE_DIR, default /tmp/velmora-bench-ae). Uses hyperfine when it is installed (Debian:
# hyperfine), else farm-bench, else the shell's own timing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
tool=$build/bin/skyclock/sky-events
script=$here/skyclock/ephemeris/tests/data/reference_nights.js
ae_dir=${VELMORA_AE_DIR:-/tmp/velmora-bench-ae}
runs=${VELMORA_BENCH_RUNS:-10}

[[ -x $tool ]] || { echo "bench-planner: no $tool; build the sky-events target first" >&2; exit 2; }
command -v node >/dev/null || { echo "bench-planner: node is not installed" >&2; exit 2; }
if [[ ! -d $ae_dir/node_modules/astronomy-engine ]]; then
    mkdir -p "$ae_dir"
    (cd "$ae_dir" && npm install --no-audit --no-fund astronomy-engine >/dev/null)
fi
cp "$script" "$ae_dir/reference_nights.js"

# The same site, year and zone on both sides: Tromsø, 2028, Europe/Oslo.
planner=("$tool" --nights 366 --from 2028-01-01 --tz Europe/Oslo --format csv 69.6492 18.9553)
reference=(node "$ae_dir/reference_nights.js" tromso)

echo "planner:   ${planner[*]}"
echo "reference: ${reference[*]} (Astronomy Engine $(node -p "require('$ae_dir/node_modules/astronomy-engine/package.json').version"), node $(node --version))"
if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 2 --runs "$runs" "${planner[*]}" "${reference[*]}"
elif command -v farm-bench >/dev/null; then
    farm-bench -n "$runs" --warmup 2 --vs "${reference[*]}" -- "${planner[@]}"
else
    for which in planner reference; do
        declare -n cmd=$which
        start=$(date +%s.%N)
        for ((i = 0; i < runs; ++i)); do "${cmd[@]}" >/dev/null; done
        end=$(date +%s.%N)
        echo "$which: $(echo "($end - $start) / $runs" | bc -l | cut -c1-6) s a run"
    done
fi
