// The terminal's keys translated into PC keystrokes, gamepad controls and runner actions.
#include "tools/terminal_keys.h"

#include <curses.h>

#include <map>

#include "tools/cp437.h"
#include "tools/key_map.h"

namespace zorpc {

namespace {

// Decides what one terminal key does. ActionFor tests for key codes first, so the Alt flag plays
// no part for them; an Alt character is tried as a runner key and then as a PC keystroke, and
// other characters go by their code. Keypad keys rest on an agreement: a key's code is
// FirstKeypadCode() plus its index in KeypadSequences(), both when it is registered with the
// terminal library and when it is looked up here. A key without a use gives an action of kind
// kNone.
constexpr int kEsc = 27;
constexpr int kDelete = 127;

TerminalAction Keystroke(uint16_t word) {
  return {TerminalAction::kKeystroke, word, {}};
}

// The lookup's result is dereferenced unchecked, so a name passed here must be one that KeyWordFor
// knows.
TerminalAction Named(const char* name) {
  return Keystroke(*KeyWordFor(name));
}

TerminalAction Only(TerminalAction::Kind kind) {
  return {kind, 0, {}};
}

TerminalAction PadToggle(PadControl control) {
  return {TerminalAction::kPadToggle, 0, control};
}

TerminalAction FromKeyCode(int code) {
  static const std::map<int, const char*> kKeys = {
      {KEY_UP, "GrayUp"},
      {KEY_DOWN, "GrayDown"},
      {KEY_LEFT, "GrayLeft"},
      {KEY_RIGHT, "GrayRight"},
      {KEY_HOME, "GrayHome"},
      {KEY_END, "GrayEnd"},
      {KEY_PPAGE, "GrayPgUp"},
      {KEY_NPAGE, "GrayPgDn"},
      {KEY_IC, "GrayIns"},
      {KEY_DC, "GrayDel"},
      {KEY_BACKSPACE, "Backspace"},
      {KEY_ENTER, "KPEnter"},
      {KEY_BTAB, "ShiftTab"},
      {KEY_A1, "KP7"},
      {KEY_A3, "KP9"},
      {KEY_B2, "KP5"},
      {KEY_C1, "KP1"},
      {KEY_C3, "KP3"},
  };
  // KEY_F(n) codes are consecutive, so KEY_F(5) - KEY_F(0) gives 5 and the name "F5".
  if (code >= KEY_F(1) && code <= KEY_F(12)) {
    return Named(std::string("F").append(std::to_string(code - KEY_F(0))).c_str());
  }
  // Undoes the numbering: the first code plus 3 is index 3, "KP3". Ordinary key codes give a
  // negative index and go on to the map.
  const int keypad = code - FirstKeypadCode();
  if (keypad >= 0 && keypad < int(KeypadSequences().size())) {
    return Named(KeypadSequences()[size_t(keypad)].keyName);
  }
  const auto found = kKeys.find(code);
  return found == kKeys.end() ? TerminalAction{} : Named(found->second);
}

TerminalAction FromCharacter(int c) {
  switch (c) {
    // These must precede the Ctrl range: 8, 9, 10 and 13 lie within 1 to 26 and would otherwise
    // become Ctrl+h, i, j and m.
    case kEsc:
      return Named("Esc");
    case '\n':
    case '\r':
      return Named("Enter");
    case '\t':
      return Named("Tab");
    case '\b':
    case kDelete:
      return Named("Backspace");
    default:
      break;
  }
  // Control codes follow the alphabet, so 3 becomes "Ctrl+c".
  if (c >= 1 && c <= 26) return Named((std::string("Ctrl+") + char('a' + c - 1)).c_str());
  if (c >= 0x20 && c < 0x7F) return Keystroke(*KeyWordForCharacter(char(c)));
  uint8_t code = 0;
  // The high byte of the word stays 0: é, 82h in code page 437, gives 0082h. Characters outside
  // the code page do nothing.
  if (UnicodeToCp437(char32_t(c), code)) return Keystroke(code);  // as typed with Alt+keypad
  return {};
}

TerminalAction FromAlt(int c) {
  using dev::PadButton;
  // Buttons count from 0, so '1' is button 0 and '9' is button 8.
  if (c >= '1' && c <= '9') return PadToggle({PadControl::kButton, PadButton(c - '1')});
  if (c == '0') return PadToggle({PadControl::kButton, PadButton::kStart});
  switch (c) {
    case 'i':
      return PadToggle({PadControl::kStickY, {}, {}, dev::StickY::kUp});
    case 'k':
      return PadToggle({PadControl::kStickY, {}, {}, dev::StickY::kDown});
    case 'j':
      return PadToggle({PadControl::kStickX, {}, dev::StickX::kLeft});
    case 'l':
      return PadToggle({PadControl::kStickX, {}, dev::StickX::kRight});
    case 'r':
      return Only(TerminalAction::kPadReleaseAll);
    case 'u':
      return Only(TerminalAction::kScrollUp);
    case 'd':
      return Only(TerminalAction::kScrollDown);
    case 'b':
      return Only(TerminalAction::kStopProgram);
    case 'x':
      return Only(TerminalAction::kQuit);
    default:
      break;
  }
  // Letters handled above never reach the PC as Alt keystrokes.
  if (const auto word = KeyWordFor(std::string("Alt+") + char(c))) return Keystroke(*word);
  return {};
}

}  // namespace

TerminalAction ActionFor(const TerminalKey& key) {
  if (key.isKeyCode) return FromKeyCode(key.code);
  if (key.alt) return FromAlt(key.code);
  return FromCharacter(key.code);
}

const std::vector<KeypadSequence>& KeypadSequences() {
  static const std::vector<KeypadSequence> sequences = {
      {"\033Op", "KP0"}, {"\033Oq", "KP1"}, {"\033Or", "KP2"}, {"\033Os", "KP3"},
      {"\033Ot", "KP4"}, {"\033Ou", "KP5"}, {"\033Ov", "KP6"}, {"\033Ow", "KP7"},
      {"\033Ox", "KP8"}, {"\033Oy", "KP9"}, {"\033On", "KP."}, {"\033Ok", "KP+"},
      {"\033Om", "KP-"}, {"\033Oj", "KP*"}, {"\033Oo", "KP/"}, {"\033OM", "KPEnter"},
  };
  return sequences;
}

// KEY_MAX is the library's highest own code, so codes above it can't clash.
int FirstKeypadCode() {
  return KEY_MAX + 1;
}

// The layout of the panel counts these lines, so adding one makes it need a taller terminal.
const std::vector<std::string>& RunnerKeysHelp() {
  static const std::vector<std::string> lines = {
      "Alt+1..0 pad buttons, Alt+i/j/k/l stick",
      "Alt+r release all, Alt+u/d scroll",
      "Alt+b stop the program, Alt+x leave",
  };
  return lines;
}

}  // namespace zorpc
