// The 80x25 screen of the simulated PC as captured by a test: every cell, the cursor, the blink
// state, and the screen as a person reads it for failure messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "pc/sim/machine.h"

namespace zorcfg_test {

struct ScreenCells {
  std::vector<uint8_t> chars, attributes;
  std::string picture;
  uint8_t cursorColumn = 0, cursorRow = 0;  // relative to the text window
  bool blink = false;

  uint8_t Char(int column, int row) const { return chars.at(Index(column, row)); }
  uint8_t Attribute(int column, int row) const { return attributes.at(Index(column, row)); }
  std::string Text(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += char(Char(column + i, row));
    return text;
  }
  // True when `length` cells from (column, row) all hold `attribute`.
  bool AttributeRun(int column, int row, int length, uint8_t attribute) const {
    for (int i = 0; i < length; ++i) {
      if (Attribute(column + i, row) != attribute) return false;
    }
    return true;
  }
  // The words of `rows` rows of a box `width` wide, single-spaced, as wrapped text reads.
  std::string Words(int column, int row, int width, int rows) const {
    std::string words;
    for (int r = row; r < row + rows; ++r) {
      for (char c : Text(column, r, width) + " ") {
        if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
      }
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    return words;
  }
  // The same characters and attributes in every cell.
  bool operator==(const ScreenCells& other) const {
    return chars == other.chars && attributes == other.attributes;
  }
  static size_t Index(int column, int row) { return size_t((row - 1) * 80 + (column - 1)); }
};

inline ScreenCells CaptureScreen(sim::Machine& pc) {
  ScreenCells screen;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      screen.chars.push_back(pc.Console().CharAt(uint8_t(column), uint8_t(row)));
      screen.attributes.push_back(pc.Console().AttributeAt(uint8_t(column), uint8_t(row)));
    }
  }
  screen.picture = pc.Console().ScreenText();
  screen.cursorColumn = pc.Console().WhereX();
  screen.cursorRow = pc.Console().WhereY();
  screen.blink = pc.Bios().BlinkEnabled();
  return screen;
}

}  // namespace zorcfg_test
