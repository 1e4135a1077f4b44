#!/usr/bin/env bash
# The include-rule check on small trees: each include out of place is named and fails the check,
# a tree that keeps the rules passes.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
source "$(dirname "$0")/expect_check.sh"  # expect, failures

mkdir -p "$tree/pc/sim" "$tree/common" "$tree/zortsr" "$tree/quillet"
printf '#include <cstdint>\n#include "pc/uart_regs.h"\n' >"$tree/pc/pc.h"
printf '#include "pc/pc.h"\n#include "common/serial.h"\n' >"$tree/common/serial.cpp"
printf '#include "common/serial.h"\n  #  include "zortsr/task.h"\n' >"$tree/zortsr/task.cpp"
printf '#include "quillet/quillet.h"\n' >"$tree/quillet/quillet.cpp"
expect 0 "include rules: 4 files, 0 includes out of place"

printf '#include "zortsr/control_codes.h"  // reaches into another program\n' \
  >>"$tree/quillet/quillet.cpp"
printf '#include "pc/sim/machine.h"\n' >>"$tree/zortsr/task.cpp"
printf '#include "zortsr/task.h"\n' >>"$tree/common/serial.cpp"
printf '#include "common/text.h"\n' >>"$tree/pc/pc.h"
expect 1 'FAIL: quillet/quillet.cpp includes "zortsr/control_codes.h"'
expect 1 'FAIL: zortsr/task.cpp includes "pc/sim/machine.h"'
expect 1 'FAIL: common/serial.cpp includes "zortsr/task.h"'
expect 1 'FAIL: pc/pc.h includes "common/text.h"'
expect 1 "include rules: 4 files, 4 includes out of place"

[ "$failures" -eq 0 ]
