// Checks of what the LCD and the PC's screen show, whose failures hold the whole picture, so
// that a person sees at once what the display looked like.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "devices/lcd_double.h"
#include "pc/sim/console.h"

namespace pictures {

inline testing::AssertionResult Differs(const char* what, const std::string& shown,
                                        const std::string& expected, const std::string& picture) {
  return testing::AssertionFailure() << what << " is " << testing::PrintToString(shown)
                                     << ", expected " << testing::PrintToString(expected) << "\n"
                                     << picture;
}

// Row `row` of the LCD holds exactly the bytes of `text`.
inline testing::AssertionResult LcdRowIs(const dev::SerialLcd& lcd, int row,
                                         const std::string& text) {
  const std::string shown = lcd.Row(row);
  if (shown == text) return testing::AssertionSuccess();
  return Differs(("LCD row " + std::to_string(row)).c_str(), shown, text, lcd.Render());
}

// Row `row` of the LCD looks like `text` as SerialLcd::RenderRow draws it (glyph slots as
// circled digits).
inline testing::AssertionResult LcdRowShows(const dev::SerialLcd& lcd, int row,
                                            const std::string& text) {
  const std::string shown = lcd.RenderRow(row);
  if (shown == text) return testing::AssertionSuccess();
  return Differs(("LCD row " + std::to_string(row)).c_str(), shown, text, lcd.Render());
}

// Row `row` of the screen reads `text`, trailing blanks cut.
inline testing::AssertionResult ScreenRowIs(const sim::Console& console, int row,
                                            const std::string& text) {
  const std::string shown = console.RowText(uint8_t(row));
  if (shown == text) return testing::AssertionSuccess();
  return Differs(("screen row " + std::to_string(row)).c_str(), shown, text, console.ScreenText());
}

// The `text.size()` cells of the screen from (column, row) read `text`, blanks included.
inline testing::AssertionResult ScreenTextAt(const sim::Console& console, int column, int row,
                                             const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    shown += char(console.CharAt(uint8_t(column + int(i)), uint8_t(row)));
  }
  if (shown == text) return testing::AssertionSuccess();
  return Differs(
      ("the screen at column " + std::to_string(column) + " of row " + std::to_string(row)).c_str(),
      shown, text, console.ScreenText());
}

}  // namespace pictures
