#!/usr/bin/env bash
# Compiles every source of the system's own code as the DOS build does (16-bit real-mode 386 code,
# freestanding, the flags of pc/dos/flags.txt) and every header on its own; rejects a standard
# header that needs a library run-time, and any symbol that neither the system's code nor the DOS
# run-time (pc/dos) defines. With a build folder, prints the size report of each DOS program.
# usage: check-freestanding.sh [SOURCE_ROOT [BUILD_DIR]]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
build=${2:-}
mapfile -t flags < <(grep '^-' "$root/pc/dos/flags.txt")
flags+=(-Werror -I "$root")
allowed='^(cstdint|cstddef|type_traits|array|limits|utility|cstring)$'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
count=0
system_objects=()

compile() {  # compile FILE OBJECT: false (with the compiler's words) when it does not compile
  if ! g++ "${flags[@]}" -c "$1" -o "$2" 2>"$work/log"; then
    echo "FAIL: $1"; cat "$work/log"; return 1
  fi
}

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
    if [[ $file == *.h ]]; then
      if ! echo "#include \"$file\"" | g++ "${flags[@]}" -fsyntax-only -x c++ - 2>"$work/log"; then
        echo "FAIL: $file"; cat "$work/log"; failed=$((failed + 1))
      fi
      continue
    fi
    object="$work/system-$count.o"
    if compile "$file" "$object"; then
      system_objects+=("$object")
    else
      failed=$((failed + 1))
    fi
  done < <(find "$root/$dir" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -print0)
done

# What the DOS run-time defines is all the system's code may use besides its own symbols.
runtime_objects=()
for file in "$root"/pc/dos/*.cpp; do
  object="$work/runtime-$(basename "$file" .cpp).o"
  compile "$file" "$object" || { failed=$((failed + 1)); continue; }
  runtime_objects+=("$object")
done
if [ ${#system_objects[@]} -gt 0 ]; then
  nm --defined-only "${system_objects[@]}" "${runtime_objects[@]}" 2>/dev/null |
    awk 'NF == 3 { print $3 }' | sort -u >"$work/defined"
  nm -u "${system_objects[@]}" | awk 'NF == 2 { print $2 }' | sort -u >"$work/used"
  missing=$(comm -23 "$work/used" "$work/defined")
  if [ -n "$missing" ]; then
    echo "FAIL: symbols that neither the system's code nor the DOS run-time defines:"
    echo "$missing" | c++filt | sed 's/^/  /'
    failed=$((failed + 1))
  fi
fi

echo "16-bit freestanding: $count files, $failed failed"
if [ -n "$build" ]; then
  for report in "$build"/dos/*.size; do
    [ -e "$report" ] && cat "$report"
  done
fi
[ "$failed" -eq 0 ] && [ "$count" -gt 0 ]
