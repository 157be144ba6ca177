#!/usr/bin/env bash
# Fails when a tracked C++ file is not laid out as .clang-format says, naming each file that drifted.
# The fix: clang-format-14 -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc')
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
mapfile -t drifted < <(printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" sh -c \
    'for f; do clang-format-14 --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' check-format | sort)
if [ ${#drifted[@]} -gt 0 ]; then
    echo "check-format: not as .clang-format lays them out (run clang-format-14 -i on them):" >&2
    printf '  %s\n' "${drifted[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format lays them out"
