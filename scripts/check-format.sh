#!/usr/bin/env bash
# Checks that every C++ file of the tree (the files git tracks, or every file outside a checkout)
# is formatted as the repository's .clang-format says. Names each file that is not and shows how
# to fix it.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 1
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it)"
  exit 77
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
                       sed 's#^\./##' | sort)
fi
existing=()
for file in "${files[@]}"; do
  [ -f "$file" ] && existing+=("$file")  # a tracked file may be deleted in the working tree
done
files=("${existing[@]}")
# One run over every file; each place that differs is reported as FILE:LINE:COLUMN: error.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
                           xargs -0 clang-format --style=file --dry-run --Werror 2>&1 |
                           sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error:.*/\1/p' | sort -u)
for file in "${unformatted[@]}"; do echo "not formatted: $file"; done
failed=${#unformatted[@]}
echo "clang-format: ${#files[@]} files, $failed not formatted"
if [ "$failed" -gt 0 ]; then
  echo "fix with: clang-format -i FILE (the repository's .clang-format applies)"
fi
[ "$failed" -eq 0 ] && [ "${#files[@]}" -gt 0 ]
