// Names of keys and the keystroke words the BIOS stores for them (scan code high, character low).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorpc {

struct NamedKey {
  const char* name;
  uint16_t word;
  const char* what;
};

// The keys with names of their own, in the order the documentation lists them: Esc, Enter, the
// editing keys, F1 to F12, the keypad's cursor keys (NumLock off), the gray cursor keys of an
// enhanced keyboard (character E0h) and the keypad with NumLock on.
const std::vector<NamedKey>& NamedKeys();

// The word for a key written in a script or an option:
//   a name from NamedKeys() (any letter case),
//   one printable character ("a", "A", "7", "%"), typed as on a US keyboard,
//   Ctrl+<letter> and Alt+<letter>,
//   a word in hex, 0x followed by four digits (0x1C0D).
std::optional<uint16_t> KeyWordFor(std::string_view name);

// The keystroke of one printable character (space to tilde) on a US keyboard.
std::optional<uint16_t> KeyWordForCharacter(char character);

// The table as text, one key a line: name, word in hex, what it is.
std::string KeyTableText();

}  // namespace zorpc
