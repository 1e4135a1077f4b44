// What a key pressed on the host terminal does: a keystroke for the PC, a gamepad control, or
// one of the runner's own keys (all Alt combinations).
//
// Terminal key         PC keystroke
//   arrows, Home, End,   the gray cursor keys (character E0h)
//   PgUp, PgDn, Ins, Del
//   keypad keys sent in  the numeric keypad with NumLock on (KP0..KP9, KP., KP+, KP-, KP*, KP/,
//   application mode     KPEnter)
//   F1..F12, Esc, Enter, as their names say; Ctrl+letter gives the control character
//   Tab, Backspace
//   printable characters as typed on a US keyboard
// Runner keys
//   Alt+1..Alt+9, Alt+0  press or release the gamepad's buttons 1 to 10 (PrevTrack, NextTrack,
//                        Stop, Play, PrevDisc, NextDisc, PrevDir, NextDir, Select, Start)
//   Alt+i, Alt+k         stick up, down; Alt+j, Alt+l stick left, right (again: back to centre)
//   Alt+r                release every control
//   Alt+u, Alt+d         scroll the PC's screen up, down when the terminal is too short for it
//   Alt+b                stop the running program (its clean-up runs), back to the prompt
//   Alt+x                leave the runner
//   any other Alt+letter the PC's Alt+letter keystroke
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/script.h"

namespace zorpc {

// A key as the terminal library reports it: a function-key code or a character, and whether an
// Esc came right before it (Alt).
struct TerminalKey {
  bool isKeyCode = false;
  int code = 0;
  bool alt = false;
};

struct TerminalAction {
  enum Kind {
    kNone,
    kKeystroke,  // word
    kPadToggle,  // control
    kPadReleaseAll,
    kScrollUp,
    kScrollDown,
    kStopProgram,
    kQuit,
  } kind = kNone;
  uint16_t word = 0;
  PadControl control;
};

TerminalAction ActionFor(const TerminalKey& key);

// Escape sequences of the numeric keypad in application mode, which the terminal library does
// not know by itself: each gets a key code of its own (from FirstKeypadCode()).
struct KeypadSequence {
  const char* sequence;
  const char* keyName;
};
const std::vector<KeypadSequence>& KeypadSequences();
int FirstKeypadCode();

// The runner keys in short, a few lines for the panel.
const std::vector<std::string>& RunnerKeysHelp();

}  // namespace zorpc
