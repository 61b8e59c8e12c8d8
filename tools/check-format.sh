#!/usr/bin/env bash
# Fails when any C++ source of the project differs from what clang-format makes of it.
set -euo pipefail
cf=${1:-clang-format}
cd "$(dirname "$0")/.."
# Names are read NUL-separated, so a name with blanks stays one name.
list_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -co --exclude-standard -- '*.cpp' '*.h'
    else
        find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' -print0
    fi
}
bad=0
while IFS= read -r -d '' f; do
    [ -f "$f" ] || continue
    if ! "$cf" --style=file "$f" | cmp -s - "$f"; then
        echo "needs clang-format: $f"
        bad=1
    fi
done < <(list_sources)
exit $bad
