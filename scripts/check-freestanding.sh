#!/usr/bin/env bash
# Compiles every source and header of the system's own code as 16-bit freestanding code, and
# rejects any standard header that needs a library run-time.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
flags=(-m16 -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
       -Wall -Wextra -Werror -fsyntax-only -I "$root")
allowed='^(cstdint|cstddef|type_traits|array|limits|utility|cstring)$'
log=$(mktemp)
failed=0
count=0
for dir in pc common zortsr zorcfg padcheck quillet pinstat; do
  [ -d "$root/$dir" ] || continue
  while IFS= read -r -d '' file; do
    count=$((count + 1))
    bad=$(grep -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]+>' "$file" |
          sed -E 's/.*<([^>]+)>/\1/' | grep -vE "$allowed")
    if [ -n "$bad" ]; then
      echo "FAIL: $file includes a header that needs a run-time: $bad"; failed=$((failed + 1))
      continue
    fi
    if ! echo "#include \"$file\"" | g++ "${flags[@]}" -x c++ - 2>"$log"; then
      echo "FAIL: $file"; cat "$log"; failed=$((failed + 1))
    fi
  done < <(find "$root/$dir" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -print0)
done
rm -f "$log"
echo "16-bit freestanding: $count files, $failed failed"
[ "$failed" -eq 0 ] && [ "$count" -gt 0 ]
