#!/usr/bin/env bash
# The demo's scripted tour: the LCD snapshots after each step are exactly the expected ones.
# Usage: demo_tour_test.sh PATH_TO_ZORPC SOURCE_DIR
set -u
zorpc=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$zorpc" --demo -C "$work" --script "$source/tools/demo/tour.zs" >"$work/out" 2>&1 </dev/null
code=$?
if [ "$code" != 0 ]; then
  echo "FAILED: the tour ended with $code"; cat "$work/out"; exit 1
fi
if ! diff -u "$source/tests/tools/demo_tour.expected" "$work/out"; then
  echo "FAILED: the tour's LCD snapshots differ"; exit 1
fi
echo "1 passed, 0 failed"
