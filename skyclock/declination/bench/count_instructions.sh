#!/usr/bin/env bash
# Instructions per field computation, counted by callgrind (exact and repeatable where timings
# are noisy): the difference between two runs of declination_bench --calls, divided by the
# difference in calls, leaves out loading and start-up.
# Usage: count_instructions.sh <build dir>
set -euo pipefail
bench=${1:?usage: count_instructions.sh <build dir>}/skyclock/declination/bench/declination_bench
count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bench" --calls "$1" 2>&1 \
        | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
small=$(count 1000)
large=$(count 21000)
echo "instructions per call: $(( (large - small) / 20000 ))"
