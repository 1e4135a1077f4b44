#!/usr/bin/env bash
# zorpc's commands and options for looking into the simulated PC and changing its make-up: line
# settings, interrupt calls, timed traffic, the player's disc from a file and the keystrokes it
# read, exact output and attributes, UART kinds and the BIOS port table, DIR beside a named pipe
# and a dangling link, too long times, and a serial line on a TCP port zorpc listens on.
# Usage: zorpc_inspect_test.sh PATH_TO_ZORPC
set -u
zorpc=$1
work=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $1"
  exit 1
}

# session NAME OPTIONS...: runs the script $work/NAME.zs on a fresh demo drive; stdout in
# $work/NAME.out, which must then equal $work/NAME.expected with its virtual times as <time> (the
# times themselves are checked where they matter, as waits between events).
session() {
  local name=$1
  shift
  rm -rf "$work/c" && mkdir "$work/c"
  [ ! -e "$work/$name.disc" ] || cp "$work/$name.disc" "$work/c/DISC.TXT"
  "$zorpc" -C "$work/c" --demo --stall-limit 5s "$@" --script "$work/$name.zs" \
    >"$work/$name.out" 2>"$work/err" || fail "$name ended with $?: $(cat "$work/err")"
  sed -E 's/[0-9]+\.[0-9]{6}s/<time>/g' "$work/$name.out" >"$work/$name.masked"
  diff -u "$work/$name.expected" "$work/$name.masked" || fail "$name printed something else"
}

# microseconds NAME LINE: the virtual time on LINE of $work/NAME.out, in microseconds.
microseconds() {
  sed -n "$2p" "$work/$1.out" | sed -E 's/^ *([0-9]+)\.([0-9]{6})s.*/\1\2/' | sed 's/^0*//'
}

# gap NAME LINE1 LINE2 LOWEST HIGHEST: the time from LINE1 to LINE2 lies within LOWEST and
# HIGHEST microseconds.
gap() {
  local from to
  from=$(microseconds "$1" "$2")
  to=$(microseconds "$1" "$3")
  [ $((to - from)) -ge "$4" ] && [ $((to - from)) -le "$5" ] ||
    fail "$1: $((to - from)) us from line $2 to line $3, not $4 to $5"
}

# A port never programmed says so; ZORTSR sets COM1 (an 8250 here: no FIFO) and COM2 up. The
# control interrupt and the identification query (CX the answer, DX the version 3.00) answer in
# the registers. COM2 left out of the
# BIOS table is not installed for PINSTAT.
cat >"$work/makeup.zs" <<'SCRIPT'
line
run ZORTSR
line COM1
line COM2
int F6 AX=0001
int 10 AX=DAAD BX=5A54
int F6 AX=0001 DX=FFFF SI=1234
run PINSTAT 2
output
SCRIPT
cat >"$work/makeup.expected" <<'EXPECTED'
COM1 8250: never programmed; DTR off, RTS off, OUT2 off
COM2 16550A: never programmed; DTR off, RTS off, OUT2 off
COM3 16550A: never programmed; DTR off, RTS off, OUT2 off
COM4 16550A: never programmed; DTR off, RTS off, OUT2 off
[ZORTSR ended with exit code 0]
COM1 8250: 9600 baud (divisor 12), 8 data bits, no parity, 1 stop bit; DTR on, RTS on, OUT2 on
COM2 16550A: 9600 baud (divisor 12), 8 data bits, no parity, 1 stop bit, FIFO on; DTR on, RTS on, OUT2 on
AX=0001 BX=0000 CX=0000 DX=0414 SI=0000 DI=0000 BP=0000 DS=0000 ES=0000 CF=0 ZF=0
AX=DAAD BX=5A54 CX=4F4B DX=0300 SI=0000 DI=0000 BP=0000 DS=0000 ES=0000 CF=0 ZF=0
AX=0001 BX=0000 CX=0000 DX=0414 SI=1234 DI=0000 BP=0000 DS=0000 ES=0000 CF=0 ZF=0
[PINSTAT ended with exit code 255]
COM2 is not installed.
EXPECTED
session makeup --com1-uart 8250 --com2-base 0

# Quillet's bytes to the LCD and ZORTSR's paced start command to the gamepad adapter, with the
# virtual times they arrived; a second 'traffic' shows only what came since.
cat >"$work/traffic.zs" <<'SCRIPT'
run QUILLET Hi
traffic COM1
traffic COM1
run ZORTSR
traffic COM2
SCRIPT
cat >"$work/traffic.expected" <<'EXPECTED'
[QUILLET ended with exit code 0]
COM1 received 24 bytes
  <time>  FE 58 FE 54 FE 4B FE 47 01 01 48 69 FE 47 01 02
  <time>  FE 47 01 03 FE 47 01 04
COM1 received nothing
[ZORTSR ended with exit code 0]
COM2 received 8 bytes
  <time>  0D
  <time>  48
  <time>  45
  <time>  58
  <time>  20
  <time>  4F
  <time>  4E
  <time>  0D
COM2 gamepad adapter commands:
  <time>  "HEX ON"
EXPECTED
session traffic
# The LCD's bytes come back to back: 16 of them take 16 character times of 1042 us at 9600 baud.
gap traffic 3 4 16660 16690
# The adapter's start command is paced, about 110 ms a byte.
for line in $(seq 9 14); do gap traffic "$line" $((line + 1)) 100000 120000; done
[ "$(microseconds traffic 15)" = "$(microseconds traffic 17)" ] ||
  fail "the command's time is not that of its CR"

# The player on a disc of C:: "No file" first, p plays the first track (a sample format), the
# playlist entry highlighted; then the keys it read with their times.
cat >"$work/player.disc" <<'DISC'
; a disc for the player double
BAND=Night Owls
ALBUM=Dusk
YEAR=2001
DIRECTORY=C:\MUSIC\OWLS
TRACK=Short One;0:02;16/44100/S
TRACK=Second;3:10;192
START=NOFILE
DISC
cat >"$work/player.zs" <<'SCRIPT'
start PLAYER DISC.TXT
wait 500ms
screen 4-7
type p
wait 500ms
screen 2
screen 4-5
screen 18-19 attributes
type Esc
end
player-keys
player-keys
SCRIPT
cat >"$work/player.expected" <<'EXPECTED'
+--------------------------------------------------------------------------------+
|                                 No file                                        |
|                                                                                |
|                                                                                |
|                                Files 2                  00:00                  |
+--------------------------------------------------------------------------------+
+--------------------------------------------------------------------------------+
|     ║║║║            ║║║║        Mpx               16 bit  44100    S           |
+--------------------------------------------------------------------------------+
+--------------------------------------------------------------------------------+
|   ║║║║║║║║        ║║║║║║║║      Night Owls - Short One                         |
|  ║║║║║║║║║║      ║║║║║║║║║║     Dusk (2001)                                    |
+--------------------------------------------------------------------------------+
+--------------------------------------------------------------------------------+
|              01. Short One                                                     |
 attributes: 1-14 07, 15-27 0E, 28-80 07
|              02. Second                                                        |
 attributes: 1-80 07
+--------------------------------------------------------------------------------+
[PLAYER ended with exit code 0]
  <time>  1970h p
  <time>  011Bh Esc
the player read no keystrokes
EXPECTED
session player
gap player 21 22 500000 501000  # p and Esc were typed 500 ms apart

# Under ZORTSR the player whose playlist has run out (END=NOFILE) is told to play again.
cat >"$work/nofile.disc" <<'DISC'
BAND=Night Owls
ALBUM=Dusk
TRACK=Brief;2;128
END=NOFILE
DISC
cat >"$work/nofile.zs" <<'SCRIPT'
run ZORTSR
start PLAYER DISC.TXT
wait 3500ms
lcd
type KP5
end
player-keys
SCRIPT
cat >"$work/nofile.expected" <<'EXPECTED'
[ZORTSR ended with exit code 0]
+--------------------+
|Night Owls          |
|Dusk                |
|01 Brief            |
|00:01 ⑥⑥⑦⑦⑤④⑥⑥ 128Kb|
+--------------------+
[PLAYER ended with exit code 0]
  <time>  1970h p
  <time>  011Bh Esc
EXPECTED
session nofile

# A disc file that is wrong says where, and the player does not start.
printf 'BAND=Night Owls\nTRACK=Untimed;;128\n' >"$work/bad.disc"
printf 'run PLAYER DISC.TXT\noutput\nrun PLAYER NOSUCH.TXT\noutput\n' >"$work/bad.zs"
cat >"$work/bad.expected" <<'EXPECTED'
[PLAYER ended with exit code 1]
PLAYER: DISC.TXT: line 2: the length is a number from 1 to 5999, not ''
[PLAYER ended with exit code 1]
PLAYER: there is no disc file NOSUCH.TXT
EXPECTED
session bad

# 'output raw' gives the bytes as written, CR LF and all.
printf 'run PINSTAT 3 /E\noutput raw\n' >"$work/raw.zs"
printf '[PINSTAT ended with exit code 0]\nExit Code: 0\r\n' >"$work/raw.expected"
session raw --com3 switch-box

# DIR lists what DOS can use: a named pipe and a dangling link are left out, and the runner
# goes on.
rm -rf "$work/c" && mkdir "$work/c"
printf 'hello\r\n' >"$work/c/HELLO.TXT"
mkfifo "$work/c/pipe"
ln -s "$work/nowhere" "$work/c/dangling"
mkdir "$work/c/SUB"
printf 'run DIR\nscreen 3-9\necho still running\n' >"$work/dir.zs"
"$zorpc" -C "$work/c" --script "$work/dir.zs" >"$work/dir.out" 2>"$work/err" ||
  fail "DIR ended the runner with $?: $(cat "$work/err")"
cat >"$work/dir.expected" <<'EXPECTED'
+--------------------------------------------------------------------------------+
| Directory of C:\                                                               |
|                                                                                |
|HELLO    TXT          7                                                         |
|SUB             <DIR>                                                           |
|       1 file(s)   7 bytes                                                      |
|                                                                                |
|                                                                                |
+--------------------------------------------------------------------------------+
still running
EXPECTED
diff -u "$work/dir.expected" "$work/dir.out" || fail "DIR listed something else"

# Too long a time is an error on its line, not a wrap-around to a short one.
printf 'echo first\nwait 18446744074s\n' >"$work/long.zs"
"$zorpc" -C "$work/c" --script "$work/long.zs" >"$work/out" 2>"$work/err"
[ $? = 1 ] || fail "a wait of 18446744074s did not fail"
[ "$(cat "$work/err")" = "zorpc: $work/long.zs: line 2: '18446744074s' is too long a time; \
the longest is 1000000s" ] || fail "the long wait said '$(cat "$work/err")'"
"$zorpc" -C "$work/c" --stall-limit 18446744074s --script /dev/null >"$work/out" 2>"$work/err"
[ $? = 2 ] || fail "--stall-limit 18446744074s was taken"
[ "$(cat "$work/err")" = "zorpc: --stall-limit: '18446744074s' is too long a time; the longest \
is 1000000s (zorpc --help lists the options)" ] || fail "--stall-limit said '$(cat "$work/err")'"

# An interrupt call that would end a program, or that waits for a key nothing types, is an error
# on its line (the wait after the stall limit), and the runner ends cleanly.
for call in "int 21 AX=4C00|interrupt 21h would end a program; 'int' cannot do that" \
  "int 16 AX=0000|simulated PC: the program was still waiting after 1 s of virtual time; \
nothing is going to end that wait"; do
  printf '%s\necho after\n' "${call%%|*}" >"$work/call.zs"
  "$zorpc" -C "$work/c" --stall-limit 1s --script "$work/call.zs" >"$work/out" 2>"$work/err"
  [ $? = 1 ] || fail "'${call%%|*}' did not fail"
  [ "$(cat "$work/err")" = "zorpc: $work/call.zs: line 1: ${call#*|}" ] ||
    fail "'${call%%|*}' said '$(cat "$work/err")'"
done

# COM1 on a TCP port zorpc listens on (any free one): a program connects and receives what
# Quillet writes to the LCD.
rm -rf "$work/c" && mkdir "$work/c"
printf 'wait-peer COM1\nrun QUILLET Hello there\nwait 200ms\n' >"$work/listen.zs"
"$zorpc" -C "$work/c" --demo --com1 listen:0 --script "$work/listen.zs" \
  >"$work/listen.out" 2>"$work/listen.err" &
server=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^zorpc: COM1 listens on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/listen.err")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "zorpc did not say where it listens: $(cat "$work/listen.err")"
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to port $port"
timeout 30 cat <&3 >"$work/received"
exec 3<&-
wait "$server" || fail "the listening session ended with $?: $(cat "$work/listen.err")"
server=
grep -q '\[QUILLET ended with exit code 0\]' "$work/listen.out" || fail "Quillet did not run"
grep -aq "Hello" "$work/received" || fail "the peer received '$(od -c "$work/received")'"
echo "passed"
