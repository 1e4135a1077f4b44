#!/usr/bin/env bash
# zordev on a terminal (tmux): the LCD and gamepad panel, bytes from a guest that connects
# shown on the LCD, the gamepad keys, the connection's state, Alt+x leaving.
# Usage: zordev_terminal_test.sh PATH_TO_ZORDEV. Skips (77) without tmux.
set -u
zordev=$1
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }

work=$(mktemp -d)
socket="zordev-test-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  exec 3>&- 2>/dev/null
  tmux_ kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $1"
  echo "--- the terminal showed:"
  tmux_ capture-pane -p -t zordev 2>/dev/null
  exit 1
}

screen() { tmux_ capture-pane -p -t zordev 2>/dev/null; }

# Waits until the terminal shows the text (fixed string), at most 30 seconds.
wait_for() {
  for _ in $(seq 300); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "'$1' did not appear"
}

# Waits until the terminal no longer shows the text (fixed string), at most 30 seconds; fails
# with the message given when it stays.
wait_until_gone() {
  for _ in $(seq 300); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "$2"
}

tmux_ new-session -d -s zordev -x 100 -y 40 \
  "LANG=C.UTF-8 '$zordev' --com1 fe-lcd:20x4@0 --com2 gamepad@0; echo \$? > '$work/status'; sleep 60" ||
  fail "tmux did not start"

wait_for 'LCD on COM1'
wait_for 'Gamepad on COM2'
wait_for 'COM2 gamepad listening on 127.0.0.1:'
port=$(screen | sed -n 's/^COM1 fe-lcd:20x4 listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p')
[ -n "$port" ] || fail "no port for COM1"

# A guest connects to COM1 and clears the LCD, then writes on its second row.
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to port $port"
wait_for "listening on 127.0.0.1:$port, connected"
printf '\xfe\x58\xfe\x47\x01\x02Hello guest' >&3
wait_for '|Hello guest         |'
exec 3>&-
wait_until_gone "127.0.0.1:$port, connected" "the guest that left is still shown"
wait_for "COM1 fe-lcd:20x4 listening on 127.0.0.1:$port"

# Alt+4 presses Play (button word 0002h), Alt+l moves the stick right, Alt+r releases all.
tmux_ send-keys -t zordev M-4
wait_for 'buttons 0002'
tmux_ send-keys -t zordev M-l
wait_for 'stick right / centre'
tmux_ send-keys -t zordev M-r
wait_for 'buttons 0000'
wait_for 'stick centre / centre'

tmux_ send-keys -t zordev M-x
for _ in $(seq 100); do
  [ -f "$work/status" ] && break
  sleep 0.1
done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "zordev did not leave with exit code 0 on Alt+x"
echo "zordev terminal test passed"
