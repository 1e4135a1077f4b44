// Names looked up in any letter case: a name is found only whole, and only the ASCII letters
// fold.
#include "tools/folded_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using Table = zorpc::NameTable<int, 5>;
constexpr Table::Named kNames[] = {
    {"a", 1},           {"ab", 2},        {"PrevTrack", 3},       {"PrevTrace", 4},
    {"wait", 5},        {"wait-peer", 6}, {"fifteen-letters", 7}, {"GrayRight", 8},
    {"GrayRighter", 9},
};
constexpr Table kTable(kNames);

int Found(std::string_view text) {
  const int* value = kTable.Find(text);
  return value != nullptr ? *value : 0;
}

TEST(NameTable, FindsEachNameInAnyLetterCase) {
  for (const Table::Named& each : kNames) EXPECT_EQ(Found(each.name), each.value) << each.name;
  EXPECT_EQ(Found("PREVTRACK"), 3);
  EXPECT_EQ(Found("prevtrace"), 4);
  EXPECT_EQ(Found("Wait-Peer"), 6);
  EXPECT_EQ(Found("FIFTEEN-LETTERS"), 7);
  EXPECT_EQ(Found("grayRIGHTer"), 9);
}

TEST(NameTable, FindsNothingButAWholeName) {
  using namespace std::string_view_literals;
  const std::string_view kNotNames[] = {
      "",
      "b",
      "abc",
      "PrevTrac",
      "PrevTrack ",
      " wait",
      "wai",
      "wait-pee",
      "fifteen-letters!",   // the name and one character more
      "fifteen-letters-x",  // longer than any name the table can hold
      "a\0"sv,
      "\0a"sv,
      "a b",
      "\xC1",  // not an ASCII letter: no case of it is 'a'
      "A\x80",
      "GrayRighte"};
  for (const std::string_view text : kNotNames) {
    EXPECT_EQ(Found(text), 0) << text;
  }
}

TEST(FoldedWord, EndsAtTheFirstBlank) {
  const struct {
    std::string_view text;
    size_t size;
  } kCases[] = {
      {"Wait\t2s", 4},
      {"\tWait", 0},
      {"", 0},
      {"abcdefgh ijk", 8},
      {"abcdefghi\tjk", 9},
      {"abcdefghijklmno p", 15},
      {"abcdefghijklmnop q", 16},  // longer than a name can be
      {"no-blank-in-sixteen", 16},
  };
  for (const auto& each : kCases) {
    EXPECT_EQ(zorpc::FoldedWordOf(each.text).size, each.size) << each.text;
  }
  EXPECT_EQ(zorpc::FoldedWordOf("WAIT 2s"), zorpc::FoldedNameOf("wait"));
  EXPECT_EQ(zorpc::FoldedWordOf("Wait-Peer COM1"), zorpc::FoldedNameOf("wait-peer"));
  EXPECT_EQ(zorpc::FoldedNameOf("wait 2s").size, 7u);
}

}  // namespace
