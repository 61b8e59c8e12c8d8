#!/usr/bin/env bash
# The project's format and lint check: tools/check-format.sh [CLANG_FORMAT]
# Fails when a C++ source differs from what clang-format makes of it, when shellcheck reports
# anything in a shell script, or when pyflakes3 reports anything in a Python file. The shell
# scripts are the *.sh files and the files without a suffix that start with a sh or bash line.
set -euo pipefail
cf=${1:-clang-format}
cd "$(dirname "$0")/.."

# Every file of the clone (tracked, or new and not ignored), NUL-separated, so that a name with
# blanks stays one name.
list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -co --exclude-standard
    else
        find . -path './build*' -prune -o -type f -print0 | sed -z 's|^\./||'
    fi
}
cpp=() shell=() python=()
while IFS= read -r -d '' f; do
    [ -f "$f" ] || continue
    case "${f##*/}" in
    *.cpp | *.h) cpp+=("$f") ;;
    *.sh) shell+=("$f") ;;
    *.py) python+=("$f") ;;
    *.*) ;;
    *) if head -n 1 "$f" | grep -Eq '^#!.*[/ ](ba)?sh$'; then shell+=("$f"); fi ;;
    esac
done < <(list_files)

bad=0
for f in "${cpp[@]}"; do
    if ! "$cf" --style=file "$f" | cmp -s - "$f"; then
        echo "needs clang-format: $f"
        bad=1
    fi
done
for f in "${shell[@]}"; do
    shellcheck "$f" || bad=1
done
if [ ${#python[@]} -gt 0 ]; then
    pyflakes3 "${python[@]}" || bad=1
fi
exit $bad
