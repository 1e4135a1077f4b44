// The runner's key map: the keystroke words the BIOS stores for the keys a script names.
#include "tools/key_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
  const char* name;
  uint16_t word;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name << " = " << std::hex << std::uppercase << c.word << "h" << std::dec;
}

class KeyWords : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyWords, NameGivesTheBiosWord) {
  const auto word = zorpc::KeyWordFor(GetParam().name);
  ASSERT_TRUE(word.has_value()) << GetParam().name;
  EXPECT_EQ(*word, GetParam().word) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyWords,
    testing::Values(
        // Editing keys and function keys.
        KeyCase{"Esc", 0x011B}, KeyCase{"esc", 0x011B}, KeyCase{"Enter", 0x1C0D},
        KeyCase{"Backspace", 0x0E08}, KeyCase{"Tab", 0x0F09}, KeyCase{"Space", 0x3920},
        KeyCase{"F1", 0x3B00}, KeyCase{"F10", 0x4400}, KeyCase{"F11", 0x8500},
        KeyCase{"F12", 0x8600},
        // The keypad's cursor keys with NumLock off.
        KeyCase{"Up", 0x4800}, KeyCase{"Down", 0x5000}, KeyCase{"Left", 0x4B00},
        KeyCase{"Right", 0x4D00}, KeyCase{"Home", 0x4700}, KeyCase{"End", 0x4F00},
        KeyCase{"PgUp", 0x4900}, KeyCase{"PgDn", 0x5100}, KeyCase{"Del", 0x5300},
        // The gray cursor keys carry character E0h.
        KeyCase{"GrayUp", 0x48E0}, KeyCase{"GrayDown", 0x50E0}, KeyCase{"GrayLeft", 0x4BE0},
        KeyCase{"GrayRight", 0x4DE0}, KeyCase{"GrayHome", 0x47E0}, KeyCase{"GrayEnd", 0x4FE0},
        KeyCase{"GrayPgUp", 0x49E0}, KeyCase{"GrayPgDn", 0x51E0}, KeyCase{"GrayIns", 0x52E0},
        KeyCase{"GrayDel", 0x53E0},
        // The numeric keypad with NumLock on: digit characters with the cursor keys' scan codes.
        KeyCase{"KP0", 0x5230}, KeyCase{"KP1", 0x4F31}, KeyCase{"KP2", 0x5032},
        KeyCase{"KP3", 0x5133}, KeyCase{"KP4", 0x4B34}, KeyCase{"KP5", 0x4C35},
        KeyCase{"KP6", 0x4D36}, KeyCase{"KP7", 0x4737}, KeyCase{"KP8", 0x4838},
        KeyCase{"KP9", 0x4939}, KeyCase{"KP.", 0x532E}, KeyCase{"KP+", 0x4E2B},
        KeyCase{"KP-", 0x4A2D}, KeyCase{"KP*", 0x372A}, KeyCase{"KP/", 0xE02F},
        KeyCase{"KPEnter", 0xE00D},
        // Characters as typed on a US keyboard, shifted ones with the same scan code.
        KeyCase{"a", 0x1E61}, KeyCase{"A", 0x1E41}, KeyCase{"z", 0x2C7A}, KeyCase{"1", 0x0231},
        KeyCase{"!", 0x0221}, KeyCase{"0", 0x0B30}, KeyCase{"-", 0x0C2D}, KeyCase{"+", 0x0D2B},
        KeyCase{"/", 0x352F}, KeyCase{"?", 0x353F}, KeyCase{"\\", 0x2B5C}, KeyCase{" ", 0x3920},
        // Modified letters and words given in hex.
        KeyCase{"Ctrl+C", 0x2E03}, KeyCase{"ctrl+a", 0x1E01}, KeyCase{"Alt+X", 0x2D00},
        KeyCase{"0x1C0D", 0x1C0D}, KeyCase{"0xe00d", 0xE00D}));

TEST(KeyWords, UnknownNamesHaveNoWord) {
  for (const char* name : {"", "Escape!", "F13", "KP10", "Ctrl+1", "Shift+A", "0x12", "0x12345",
                           "0xGGGG", "\x7f", "\t", "\xE9"}) {
    EXPECT_FALSE(zorpc::KeyWordFor(name).has_value()) << name;
  }
}

TEST(KeyWords, TheListedTableNamesEveryNamedKeyWithItsWord) {
  const std::string table = zorpc::KeyTableText();
  for (const zorpc::NamedKey& key : zorpc::NamedKeys()) {
    char word[8];
    std::snprintf(word, sizeof word, "%04Xh", key.word);
    const size_t line = table.find(std::string(key.name) + " ");
    ASSERT_NE(line, std::string::npos) << key.name;
    EXPECT_EQ(table.substr(line, table.find('\n', line) - line).find(word) != std::string::npos,
              true)
        << key.name;
  }
}

}  // namespace
