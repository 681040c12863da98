#!/usr/bin/env bash
# Reports the C++ files that clang-format (style in .clang-format) would change, with the number
# of lines each; --strict (as the test command runs it) makes any difference a failure.
#
#   tools/format-check.sh            # report
#   tools/format-check.sh --strict   # fail when a file differs
#   clang-format -i <file>           # format one file
set -euo pipefail
cd "$(dirname "$0")/.."
strict=false
[ "${1:-}" = --strict ] && strict=true
command -v clang-format >/dev/null || { echo "format-check: clang-format is not installed (apt-get install clang-format)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
differing=0
for file in "${files[@]}"; do
  lines="$(clang-format --style=file "$file" | diff "$file" - | grep -c '^<' || true)"
  if [ "$lines" -gt 0 ]; then
    differing=$((differing + 1))
    echo "format-check: $file: $lines lines would change"
  fi
done
echo "format-check: ${#files[@]} C++ files, $differing not in the clang-format style"
if $strict && [ "$differing" -gt 0 ]; then exit 1; fi
exit 0
