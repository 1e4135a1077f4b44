#!/usr/bin/env bash
# Checks the layering of the system's own code: a folder includes only the platform headers
# (pc/*.h, not an implementation of them), common/ and itself; the platform headers include only
# each other. Prints each include that breaks the rule and fails if there is any.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
failed=0
count=0
# allowed_for FOLDER: the pattern that the includes of FOLDER's files must match.
allowed_for() {
  case $1 in
    pc) echo '^pc/[^/]+$' ;;
    common) echo '^(pc|common)/[^/]+$' ;;
    *) echo "^(pc|common|$1)/[^/]+\$" ;;
  esac
}
for dir in pc common zortsr zorcfg padcheck quillet pinstat; do
  [ -d "$root/$dir" ] || continue
  allowed=$(allowed_for "$dir")
  while IFS= read -r -d '' file; do
    count=$((count + 1))
    while IFS= read -r included; do
      if ! [[ $included =~ $allowed ]]; then
        echo "FAIL: ${file#"$root"/} includes \"$included\""
        failed=$((failed + 1))
      fi
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
  done < <(find "$root/$dir" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -print0)
done
echo "include rules: $count files, $failed includes out of place"
[ "$failed" -eq 0 ] && [ "$count" -gt 0 ]
