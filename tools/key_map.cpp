// The key map: named keys, printable characters and modified letters as BIOS keystroke words.
#include "tools/key_map.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "tools/folded_name.h"

namespace zorpc {

namespace {

// Scan codes of the printable characters on a US keyboard: the unshifted character, the shifted
// one, and the key's scan code.
struct CharacterKey {
  // The two characters end up in the low byte of a keystroke word, the scan code in the high byte.
  char plain;
  char shifted;
  uint8_t scan;
};

constexpr std::array<CharacterKey, 47> kCharacterKeys = {{
    {'`', '~', 0x29},  {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06},  {'6', '^', 0x07},  {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A},
    {'0', ')', 0x0B},  {'-', '_', 0x0C},  {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11},
    {'e', 'E', 0x12},  {'r', 'R', 0x13},  {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16},
    {'i', 'I', 0x17},  {'o', 'O', 0x18},  {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F},  {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},
    {'h', 'H', 0x23},  {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F},  {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34},  {'/', '?', 0x35},
}};
// Space is kept out of the table above because Shift gives it no second character.
constexpr uint8_t kSpaceScan = 0x39;

// The keystroke of each character below 80h as a table, 0 where a US keyboard types none: a
// character is looked up, not searched for among the keys.
constexpr std::array<uint16_t, 0x80> kCharacterWords = [] {
  // Filled with zeros first, so control characters and 7Fh, which no key below writes, keep the 0
  // that KeyWordForCharacter() turns into no value.
  std::array<uint16_t, 0x80> words{};
  words[' '] = uint16_t((kSpaceScan << 8) | ' ');
  for (const CharacterKey& key : kCharacterKeys) {
    // Both characters of a key share its scan code: 'a' gives 1E61h and 'A' 1E41h.
    words[uint8_t(key.plain)] = uint16_t((key.scan << 8) | uint8_t(key.plain));
    words[uint8_t(key.shifted)] = uint16_t((key.scan << 8) | uint8_t(key.shifted));
  }
  return words;
}();

std::vector<NamedKey> BuildNamedKeys() {
  // The order in which keys are added here is the order NamedKeys() and KeyTableText() show.
  std::vector<NamedKey> keys = {
      {"Esc", 0x011B, "Escape"},          {"Enter", 0x1C0D, "Enter on the main keyboard"},
      {"Backspace", 0x0E08, "Backspace"}, {"Tab", 0x0F09, "Tab"},
      {"ShiftTab", 0x0F00, "Shift+Tab"},  {"Space", 0x3920, "the space bar"},
  };
  static const char* const kFunctionNames[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                               "F7", "F8", "F9", "F10", "F11", "F12"};
  for (int i = 0; i < 12; ++i) {
    // The scan codes are not one run: F1 to F10 take 3Bh to 44h, F11 and F12 take 85h and 86h. F10
    // (i = 9) thus becomes 4400h and F12 (i = 11) 8600h, with character 0.
    const uint16_t scan = i < 10 ? uint16_t(0x3B + i) : uint16_t(0x85 + i - 10);
    keys.push_back({kFunctionNames[i], uint16_t(scan << 8), "function key"});
  }
  struct Cursor {
    const char* name;
    const char* gray;
    uint8_t scan;
  };
  static constexpr Cursor kCursorKeys[] = {
      {"Home", "GrayHome", 0x47}, {"Up", "GrayUp", 0x48},       {"PgUp", "GrayPgUp", 0x49},
      {"Left", "GrayLeft", 0x4B}, {"Right", "GrayRight", 0x4D}, {"End", "GrayEnd", 0x4F},
      {"Down", "GrayDown", 0x50}, {"PgDn", "GrayPgDn", 0x51},   {"Ins", "GrayIns", 0x52},
      {"Del", "GrayDel", 0x53},
  };
  for (const Cursor& key : kCursorKeys) {
    keys.push_back({key.name, uint16_t(key.scan << 8), "keypad cursor key, NumLock off"});
  }
  // A pass of its own, so that the gray keys follow all the keypad's cursor keys in the table.
  // Only the low byte differs: Up is 4800h, GrayUp 48E0h.
  for (const Cursor& key : kCursorKeys) {
    keys.push_back({key.gray, uint16_t((key.scan << 8) | 0xE0), "gray cursor key"});
  }
  static constexpr NamedKey kKeypad[] = {
      {"KP0", 0x5230, ""}, {"KP1", 0x4F31, ""}, {"KP2", 0x5032, ""}, {"KP3", 0x5133, ""},
      {"KP4", 0x4B34, ""}, {"KP5", 0x4C35, ""}, {"KP6", 0x4D36, ""}, {"KP7", 0x4737, ""},
      {"KP8", 0x4838, ""}, {"KP9", 0x4939, ""}, {"KP.", 0x532E, ""}, {"KP+", 0x4E2B, ""},
      {"KP-", 0x4A2D, ""}, {"KP*", 0x372A, ""}, {"KP/", 0xE02F, ""}, {"KPEnter", 0xE00D, ""},
  };
  for (const NamedKey& key : kKeypad) {
    // The descriptions in kKeypad are empty; the one text all of them share is put in here.
    keys.push_back({key.name, key.word, "numeric keypad, NumLock on"});
  }
  return keys;
}

std::optional<uint16_t> HexWord(std::string_view text) {
  // Exactly six characters are accepted: 0x1C0D passes, 0x1C does not. The length is tested first,
  // so the characters at 0 and 1 exist when they are read.
  if (text.size() != 6 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return {};
  uint16_t word = 0;
  for (char c : text.substr(2)) {
    // The cast matters: a negative char passed to the character functions is undefined behaviour.
    if (!std::isxdigit(uint8_t(c))) return {};
    const int digit = std::isdigit(uint8_t(c)) ? c - '0' : std::tolower(uint8_t(c)) - 'a' + 10;
    // For 0x1C0D the word grows as 1h, 1Ch, 1C0h, 1C0Dh. Four digits are all there can be, so it
    // cannot overflow 16 bits.
    word = uint16_t(word * 16 + digit);
  }
  return word;
}

// Ctrl+<letter> gives the control character, Alt+<letter> character 0, both with the scan code.
std::optional<uint16_t> ModifiedLetter(std::string_view name) {
  const size_t plus = name.find('+');
  // The first plus must be the last character but one: "Ctrl+c" has it at 4 with a size of 6.
  // "Ctrl+" and "Ctrl+F1" are refused here, "Ctrl++" by the letter test below.
  if (plus == std::string_view::npos || plus + 2 != name.size()) return {};
  const char letter = char(std::tolower(uint8_t(name.back())));
  if (letter < 'a' || letter > 'z') return {};
  // The table has a word for each letter from a to z, so there is a value to dereference. The mask
  // drops the character: 'c' is 2E63h and leaves 2E00h.
  const uint16_t scan = uint16_t(*KeyWordForCharacter(letter) & 0xFF00);
  const FoldedName modifier = FoldedNameOf(name.substr(0, plus));
  // The letter's place in the alphabet is the control character: Ctrl+c gives 2E03h, and Alt+c
  // stays at 2E00h. Capitals give the same, as the letter was lowered above.
  if (modifier == FoldedNameOf("Ctrl")) return uint16_t(scan | (letter - 'a' + 1));
  if (modifier == FoldedNameOf("Alt")) return scan;
  return {};
}

}  // namespace

const std::vector<NamedKey>& NamedKeys() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<NamedKey> keys = BuildNamedKeys();
  return keys;
}

std::optional<uint16_t> KeyWordForCharacter(char character) {
  const uint8_t code = uint8_t(character);
  // Taken as unsigned, a character above 7Fh is 128 or more and fails the size test instead of
  // becoming a negative index.
  if (code >= kCharacterWords.size() || kCharacterWords[code] == 0) return {};
  return kCharacterWords[code];
}

namespace {

// The named keys by their names, in any letter case: a name is looked up in one step, not
// compared with the names of the table.
using KeysByName = NameTable<uint16_t, 8>;

const KeysByName& NamedKeysByName() {
  static const KeysByName table = [] {
    std::vector<KeysByName::Named> named;
    for (const NamedKey& key : NamedKeys()) named.push_back({key.name, key.word});
    return KeysByName(named);
  }();
  return table;
}

}  // namespace

// The order decides what a text means. A single character is taken as typed and not tried as a
// name, so "7" is the main keyboard's 0837h, while the keypad's key needs "KP7". Hex words and
// modified letters are tried only when no named key matches.
std::optional<uint16_t> KeyWordFor(std::string_view name) {
  if (name.size() == 1) return KeyWordForCharacter(name[0]);
  if (const uint16_t* word = NamedKeysByName().Find(name)) return *word;
  if (auto word = HexWord(name)) return word;
  return ModifiedLetter(name);
}

std::string KeyTableText() {
  std::string text;
  for (const NamedKey& key : NamedKeys()) {
    char line[96];
    // snprintf would cut a line at 95 characters and lose its newline; the names and descriptions
    // above stay well below that.
    std::snprintf(line, sizeof line, "%-10s %04Xh  %s\n", key.name, key.word, key.what);
    text += line;
  }
  return text;
}

}  // namespace zorpc
