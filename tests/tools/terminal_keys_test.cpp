// The terminal's keys in interactive mode: PC keystrokes, gamepad controls and runner keys.
#include "tools/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace {

using zorpc::TerminalAction;
using zorpc::TerminalKey;

// The first flag tells a curses key code from a character, since the numbers overlap: in ncurses
// KEY_UP is 259, which is also the character U+0103.
TerminalKey Code(int code) {
  return {true, code, false};
}
TerminalKey Char(int c) {
  return {false, c, false};
}
// The last flag says that Alt was held with the character.
TerminalKey Alt(int c) {
  return {false, c, true};
}

// A word holds the scan code in its high byte and the character in its low byte. 'q' gives 1071h,
// scan code 10h and character 71h; 'Q' keeps the scan code and changes the character to 51h; Alt+Q
// has character 0, hence 1000h.
TEST(TerminalKeys, KeysReachThePcAsTheBiosWouldStoreThem) {
  struct Case {
    TerminalKey key;
    uint16_t word;
  };
  const Case cases[] = {
      // The terminal's cursor keys are the gray ones, with character E0h.
      {Code(KEY_UP), 0x48E0},
      {Code(KEY_DOWN), 0x50E0},
      {Code(KEY_LEFT), 0x4BE0},
      {Code(KEY_RIGHT), 0x4DE0},
      {Code(KEY_HOME), 0x47E0},
      {Code(KEY_END), 0x4FE0},
      {Code(KEY_PPAGE), 0x49E0},
      {Code(KEY_NPAGE), 0x51E0},
      {Code(KEY_DC), 0x53E0},
      {Code(KEY_F(1)), 0x3B00},
      {Code(KEY_F(10)), 0x4400},
      {Code(KEY_BACKSPACE), 0x0E08},
      // Keypad keys in application mode: the keypad with NumLock on.
      {Code(zorpc::FirstKeypadCode() + 8), 0x4838},
      {Code(zorpc::FirstKeypadCode() + 11), 0x4E2B},
      {Code(KEY_ENTER), 0xE00D},
      {Code(KEY_B2), 0x4C35},
      {Char(27), 0x011B},
      {Char('\r'), 0x1C0D},
      {Char('\n'), 0x1C0D},
      {Char('\t'), 0x0F09},
      {Char(127), 0x0E08},
      {Char('q'), 0x1071},
      {Char('Q'), 0x1051},
      {Char(3), 0x2E03},       // Ctrl+C
      {Char(0x2502), 0x00B3},  // a box-drawing character, as typed with Alt and the keypad
      {Alt('q'), 0x1000},
  };
  for (const Case& c : cases) {
    const TerminalAction action = zorpc::ActionFor(c.key);
    // The kind is checked apart from the word, so a key taken for a gamepad or runner action shows
    // up as such.
    EXPECT_EQ(action.kind, TerminalAction::kKeystroke) << c.key.code;
    EXPECT_EQ(action.word, c.word) << c.key.code;
  }
}

// Keypad codes are positions in KeypadSequences() counted from FirstKeypadCode(), so entry i is
// looked up as the first code plus i. An entry that ActionFor can't turn into a keystroke fails
// here under its key name.
TEST(TerminalKeys, EveryKeypadSequenceHasAKeyName) {
  for (size_t i = 0; i < zorpc::KeypadSequences().size(); ++i) {
    const TerminalAction action = zorpc::ActionFor(Code(zorpc::FirstKeypadCode() + int(i)));
    EXPECT_EQ(action.kind, TerminalAction::kKeystroke) << zorpc::KeypadSequences()[i].keyName;
  }
}

// These Alt keys are taken from the PC, unlike Alt+Q in the table above, which reaches it as a
// keystroke. For a gamepad action, control.kind tells which of button, x and y carries the value:
// Alt+4 sets button, Alt+J sets x and Alt+K sets y.
TEST(TerminalKeys, AltDigitsAndLettersWorkTheGamepadAndTheRunner) {
  using zorpc::PadControl;
  TerminalAction action = zorpc::ActionFor(Alt('4'));
  EXPECT_EQ(action.kind, TerminalAction::kPadToggle);
  EXPECT_EQ(action.control.kind, PadControl::kButton);
  EXPECT_EQ(action.control.button, dev::PadButton::kPlay);
  action = zorpc::ActionFor(Alt('0'));
  EXPECT_EQ(action.control.button, dev::PadButton::kStart);
  action = zorpc::ActionFor(Alt('j'));
  EXPECT_EQ(action.control.kind, PadControl::kStickX);
  EXPECT_EQ(action.control.x, dev::StickX::kLeft);
  action = zorpc::ActionFor(Alt('k'));
  EXPECT_EQ(action.control.kind, PadControl::kStickY);
  EXPECT_EQ(action.control.y, dev::StickY::kDown);
  EXPECT_EQ(zorpc::ActionFor(Alt('r')).kind, TerminalAction::kPadReleaseAll);
  EXPECT_EQ(zorpc::ActionFor(Alt('u')).kind, TerminalAction::kScrollUp);
  EXPECT_EQ(zorpc::ActionFor(Alt('d')).kind, TerminalAction::kScrollDown);
  EXPECT_EQ(zorpc::ActionFor(Alt('b')).kind, TerminalAction::kStopProgram);
  EXPECT_EQ(zorpc::ActionFor(Alt('x')).kind, TerminalAction::kQuit);
}

// One case for each form of key: a curses code, a plain character and a character with Alt. All
// must give kNone rather than a keystroke with a made-up word.
TEST(TerminalKeys, KeysWithoutAMeaningDoNothing) {
  EXPECT_EQ(zorpc::ActionFor(Code(KEY_MOUSE)).kind, TerminalAction::kNone);
  EXPECT_EQ(zorpc::ActionFor(Char(0x4E2D)).kind, TerminalAction::kNone);  // no such character
  EXPECT_EQ(zorpc::ActionFor(Alt('%')).kind, TerminalAction::kNone);
}

}  // namespace
