#!/usr/bin/env bash
# The format check on a small tree outside git: every file formatted differently from
# .clang-format is named and fails the check; once they are formatted it passes.
set -u
command -v clang-format >/dev/null || exit 77  # skipped, as the check itself is
check=$1
style=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
source "$(dirname "$0")/expect_check.sh"  # expect, failures

cp "$style" "$tree/.clang-format"
mkdir -p "$tree/common" "$tree/build"
printf 'int Answer() {\n  return 42;\n}\n' >"$tree/common/answer.cpp"
printf '#pragma once\n\nint   Answer( );\n' >"$tree/common/answer.h"
printf 'int  Twice(int x){return 2*x;}\n' >"$tree/twice.cpp"
printf 'int  Generated(  );\n' >"$tree/build/generated.h"  # build output is not checked
expect 1 "not formatted: common/answer.h"
expect 1 "not formatted: twice.cpp"
expect 1 "clang-format: 3 files, 2 not formatted"

clang-format -i --style=file "$tree/common/answer.h" "$tree/twice.cpp"
expect 0 "clang-format: 3 files, 0 not formatted"

[ "$failures" -eq 0 ]
