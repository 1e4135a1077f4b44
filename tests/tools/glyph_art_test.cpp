// Pictures of the LCD's custom glyphs: what a person sees of them on the terminal.
#include "tools/glyph_art.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/cp437.h"

namespace {

// Defines `rows` under `code` on an FE-command LCD, as a program does over the serial line.
void Define(dev::SerialLcd& lcd, uint8_t code, const dev::SerialLcd::Glyph& rows) {
  for (uint8_t byte : {uint8_t(0xFE), uint8_t(0x4E), code}) lcd.OnByteTransmitted(byte);
  for (uint8_t row : rows) lcd.OnByteTransmitted(row);
}

TEST(GlyphArt, BarsTrianglesAndUnknownShapesGetTheirPictures) {
  struct Case {
    dev::SerialLcd::Glyph rows;
    const char* picture;
  };
  const Case cases[] = {
      {{0x02, 0x06, 0x0E, 0x1E, 0x0E, 0x06, 0x02, 0x00}, "\u25C0"},  // pointing left
      {{0x08, 0x0C, 0x0E, 0x0F, 0x0E, 0x0C, 0x08, 0x00}, "\u25B6"},  // pointing right
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x3F, 0x00}, "\u2582"},  // a bar two rows high
      {{0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00}, "\u2587"},  // seven rows high
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}, "\u2581"},  // the bottom row alone
      {{0x11, 0x0A, 0x04, 0x0A, 0x11, 0x00, 0x00, 0x00}, "\u2462"},  // a cross: its slot, 3
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "\u2462"},  // nothing lit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zorpc::Utf8(zorpc::GlyphPicture(c.rows, 3)), c.picture) << c.picture;
  }
}

TEST(GlyphArt, RowsShowGlyphCodesAsPicturesOfTheirSlots) {
  dev::FeLcd lcd(8, 1);
  Define(lcd, 0x08, {0x02, 0x06, 0x0E, 0x1E, 0x0E, 0x06, 0x02, 0x00});  // slot 0
  Define(lcd, 0x02, {0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x3F, 0x00});
  for (uint8_t byte : {uint8_t(0x00), uint8_t('E'), uint8_t(0x0A), uint8_t(0x08), uint8_t(0x80)}) {
    lcd.OnByteTransmitted(byte);
  }
  EXPECT_EQ(zorpc::LcdRowPictures(lcd, 1), "\u25C0E\u2582\u25C0\u00B7   ");
}

TEST(GlyphArt, TheSheetDrawsEachGlyphPixelByPixel) {
  dev::FeLcd lcd;
  Define(lcd, 0x01, {0x08, 0x0C, 0x0E, 0x0F, 0x0E, 0x0C, 0x08, 0x00});
  const std::string sheet = zorpc::GlyphSheet(lcd);
  const std::string blank = ".....";
  EXPECT_EQ(sheet.substr(0, sheet.find('\n')), "0     1     2     3     4     5     6     7");
  auto row = [&](const std::string& glyph1) {
    return blank + " " + glyph1 + " " + blank + " " + blank + " " + blank + " " + blank + " " +
           blank + " " + blank + "\n";
  };
  EXPECT_EQ(sheet.substr(sheet.find('\n') + 1), row(".#...") + row(".##..") + row(".###.") +
                                                    row(".####") + row(".###.") + row(".##..") +
                                                    row(".#...") + row("....."));
  EXPECT_EQ(zorpc::GlyphHalfBlockRow(lcd.GlyphInSlot(1), 1), " \u2588\u2588\u2588\u2584");
}

}  // namespace
