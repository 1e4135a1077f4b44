#!/usr/bin/env bash
# zorpc in interactive mode on a terminal (tmux): ZORCFG's main menu with its title line, keys
# reaching the PC as the BIOS keystroke words, the gamepad keys, and Quit writing ZOR.INI.
# Usage: zorpc_terminal_test.sh PATH_TO_ZORPC. Skips (77) without tmux.
set -u
zorpc=$1
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }

drive=$(mktemp -d)
socket="zorpc-test-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null
  rm -rf "$drive"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $1"
  echo "--- the terminal showed:"
  tmux_ capture-pane -p -t zorpc 2>/dev/null
  exit 1
}

# Waits until the terminal shows the text (fixed string), at most 30 seconds (a slow machine
# running the sanitizer build beside other tests needs the room).
wait_for() {
  for _ in $(seq 300); do
    tmux_ capture-pane -p -t zorpc 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "'$1' did not appear"
}

# Waits until the terminal no longer shows the text.
wait_gone() {
  for _ in $(seq 300); do
    tmux_ capture-pane -p -t zorpc 2>/dev/null | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "'$1' did not go away"
}

tmux_ new-session -d -s zorpc -x 120 -y 60 \
  "LANG=C.UTF-8 '$zorpc' -C '$drive'; echo \$? > '$drive/status'; sleep 60" ||
  fail "tmux did not start"

wait_for 'C:\>'
wait_for 'LCD on COM1'
wait_for 'Gamepad on COM2'

# The front-end double lists the keystroke words that reach the PC.
tmux_ send-keys -t zorpc 'FRONTEND' Enter
wait_for 'Esc ends.'
tmux_ send-keys -t zorpc KP8 Up F1 q
wait_for 'key 4838h'  # keypad 8 with NumLock on
wait_for 'key 48E0h'  # the gray cursor key
wait_for 'key 3B00h'
wait_for 'key 1071h'
tmux_ send-keys -t zorpc Escape
wait_for '[FRONTEND ended with exit code 0]'

# Alt+4 presses the gamepad's Play button (bit 1 of the button word), Alt+r releases it.
tmux_ send-keys -t zorpc M-4
wait_for 'buttons 0002'
tmux_ send-keys -t zorpc M-r
wait_for 'buttons 0000'

# ZORCFG: the main menu, a screen opened with Enter and left with Esc, then Quit.
tmux_ send-keys -t zorpc 'zorcfg' Enter
wait_for '                       Configuration for ZOR/ZORTSR V3.00'
wait_for '│Add/Remove Gamepad Defs│'
tmux_ send-keys -t zorpc Enter
wait_for 'LCD Display'
tmux_ send-keys -t zorpc Escape
wait_gone 'LCD Display'
wait_for '│Quit                   │'
tmux_ send-keys -t zorpc Down Down Down Down Enter
wait_for '[ZORCFG ended with exit code 0]'
grep -q '^\[LCDCFG\]' "$drive/ZOR.INI" || fail "ZOR.INI was not written"
grep -q '^LINE1=B' "$drive/ZOR.INI" || fail "ZOR.INI lacks LINE1=B"

tmux_ send-keys -t zorpc 'EXIT' Enter
for _ in $(seq 100); do
  [ -s "$drive/status" ] && break
  sleep 0.1
done
[ "$(cat "$drive/status" 2>/dev/null)" = 0 ] || fail "zorpc did not end with 0 after EXIT"
echo "passed"
