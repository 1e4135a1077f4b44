#!/usr/bin/env bash
# zorpc in script mode: bad options and bad lines give one error line and a non-zero exit, and a
# scripted session of PINSTAT and ZORCFG prints the same each time.
# Usage: zorpc_script_test.sh PATH_TO_ZORPC
set -u
zorpc=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $1"
  exit 1
}

# expect_error EXIT_CODE MESSAGE ARGUMENTS...: stderr is exactly MESSAGE, stdout is empty.
expect_error() {
  local code=$1 message=$2
  shift 2
  "$zorpc" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" = "$code" ] || fail "zorpc $* ended with $got, not $code"
  [ "$(cat "$work/err")" = "$message" ] || fail "zorpc $* said '$(cat "$work/err")'"
  [ ! -s "$work/out" ] || fail "zorpc $* printed '$(cat "$work/out")'"
}

expect_error 2 "zorpc: --com2: 'joystick' is no serial device; use none, fe-lcd[:WxH], \
address-lcd[:WxH], gamepad, switch-box, host:PATH, tcp:PORT or listen:PORT (zorpc --help lists \
the options)" \
  --com2 joystick --script /dev/null
expect_error 2 "zorpc: unknown option '--fast' (zorpc --help lists the options)" --fast
expect_error 2 "zorpc: --script: cannot read '$work/none.zs'" --script "$work/none.zs"

printf 'run PINSTAT 3\nfrobnicate\nrun PINSTAT 3\n' >"$work/bad.zs"
expect_error 1 "zorpc: $work/bad.zs: line 2: unknown command 'frobnicate'" \
  -C "$work" --com3 switch-box --script "$work/bad.zs"

mkdir "$work/c"
cat >"$work/session.zs" <<'SCRIPT'
# PINSTAT reads the switch box on COM3.
switch COM3 DCD closed
switch COM3 RI closed
run PINSTAT 3 /E
output
# ZORCFG's main menu, then Quit.
start ZORCFG
wait 1s
screen 1-2
type GrayDown GrayDown GrayDown GrayDown Enter
end
file ZOR.INI
SCRIPT
cat >"$work/expected" <<'EXPECTED'
[PINSTAT ended with exit code 12]
Exit Code: 12
+--------------------------------------------------------------------------------+
|                       Configuration for ZOR/ZORTSR V3.00                       |
|                                                                                |
+--------------------------------------------------------------------------------+
[ZORCFG ended with exit code 0]
[LCD]
NAME=NONE

[LCDCFG]
LINE1=B
LINE2=A
LINE3=TNN
LINE4=TSB

[GAMEPAD]
NAME=NONE
EXPECTED
for run in first second; do
  rm -f "$work"/c/*
  "$zorpc" -C "$work/c" --com3 switch-box --stall-limit 5s --script - <"$work/session.zs" \
    >"$work/$run" 2>"$work/err" || fail "the session ended with $?: $(cat "$work/err")"
done
diff -u "$work/expected" "$work/first" || fail "the session printed something else"
cmp -s "$work/first" "$work/second" || fail "the same script printed differently"

"$zorpc" --keys | grep -q '^GrayUp     48E0h  gray cursor key$' || fail "--keys lacks GrayUp"
echo "passed"
