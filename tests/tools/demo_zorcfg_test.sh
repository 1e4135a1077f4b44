#!/usr/bin/env bash
# The demo survives the configuration program: with the demo's LCD and gamepad in the libraries
# of its drive, ZORCFG ended with Esc writes zor.ini back as it was, and ZORTSR then drives the
# LCD, which follows the player's track.
# Usage: demo_zorcfg_test.sh PATH_TO_ZORPC
set -u
zorpc=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $1"
  exit 1
}

mkdir "$work/c"
"$zorpc" -C "$work/c" --demo --script /dev/null || fail "the demo drive was not prepared"
for library in ZORLCD.INI ZORGP.INI; do
  [ -s "$work/c/$library" ] || fail "the demo drive has no $library"
done
cp "$work/c/ZOR.INI" "$work/zor.ini.before"

cat >"$work/session.zs" <<'SCRIPT'
start ZORCFG
wait 1s
type Esc
end
run ZORTSR
start PLAYER
wait 2s
lcd
type KP6
wait 1500ms
lcd
type KP5
end
SCRIPT
cat >"$work/expected" <<'EXPECTED'
[ZORCFG ended with exit code 0]
[ZORTSR ended with exit code 0]
+--------------------+
|Sample Band         |
|Sample Album        |
|01 First Light      |
|00:01 ⑥⑥⑤④⑤⑦⑥④ 128Kb|
+--------------------+
+--------------------+
|Sample Band         |
|Sample Album        |
|02 Second Wind      |
|00:01 ⑦⑦⑦⑥④⑤⑦⑤ 192Kb|
+--------------------+
[PLAYER ended with exit code 0]
EXPECTED
"$zorpc" -C "$work/c" --demo --stall-limit 5s --script "$work/session.zs" >"$work/out" \
  2>"$work/err" || fail "the session ended with $?: $(cat "$work/err")"
diff -u "$work/expected" "$work/out" || fail "the LCD did not follow the track"
cmp -s "$work/zor.ini.before" "$work/c/ZOR.INI" || fail "ZORCFG changed the demo's zor.ini"
echo "passed"
