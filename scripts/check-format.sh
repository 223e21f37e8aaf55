#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format; lists the files that do not and fails.
# With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 2; }

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
                         src tests bench tools fuzz | grep -E '\.(cpp|h)$' || true)
if [[ ${1:-} == --fix ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One run over every file; each misplaced character is reported as "file:line:col: error: …".
mapfile -t unformatted < <(clang-format --dry-run --Werror "${files[@]}" 2>&1 |
                              grep -oE '^[^:]+:[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u)
if ((${#unformatted[@]} == 0)); then
    echo "every file follows .clang-format"
    exit 0
fi
printf 'not formatted: %s\n' "${unformatted[@]}"
exit 1
