// The serial LCD doubles on their own: command parsing, the grid, glyphs and the text picture.
#include "devices/lcd_double.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/pictures.h"

namespace {

using dev::AddressLcd;
using dev::AddressLcdOptions;
using dev::FeLcd;
using dev::LcdAction;
using pictures::LcdRowIs;

// Drives the LCD doubles one byte at a time, as a serial line would, and checks the grid, cursor,
// glyph slots and counters that result. Text and commands share the same entry point, so a double
// must tell them apart by the bytes alone. Positions given to the checks count columns and rows
// from 1. The tests cover first the display whose goto takes a column and a row, then the one
// whose goto takes a single address, and last the option sets a constructor refuses.
void Feed(dev::SerialLcd& lcd, const std::vector<uint8_t>& bytes) {
  for (uint8_t byte : bytes) lcd.OnByteTransmitted(byte);
}
void Type(dev::SerialLcd& lcd, const std::string& text) {
  Feed(lcd, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(FeLcdDouble, CharactersAdvanceAndWrapToTheNextRowThenTheTop) {
  FeLcd lcd(4, 2);
  Type(lcd, "abcdefghi");
  EXPECT_EQ(lcd.Render(),
            "+----+\n"
            "|ibcd|\n"
            "|efgh|\n"
            "+----+\n");
  // Eight cells take "abcdefgh"; the ninth character wraps to the top and overwrites 'a', which
  // leaves the cursor on column 2 of row 1.
  EXPECT_EQ(lcd.CursorColumn(), 2);
  EXPECT_EQ(lcd.CursorRow(), 1);
  EXPECT_EQ(lcd.CharactersReceived(), 9u);
  EXPECT_EQ(lcd.CommandsReceived(), 0u);
}

TEST(FeLcdDouble, CommandsMoveClearAndHideCursors) {
  FeLcd lcd(20, 2);
  Type(lcd, "old text");
  Feed(lcd, {0xFE, 0x58});
  EXPECT_TRUE(LcdRowIs(lcd, 1, std::string(20, ' ')));
  // Column 19 of row 2 leaves room for exactly "AB", so the row fills to its edge without spilling
  // over.
  Feed(lcd, {0xFE, 0x47, 19, 2});
  Type(lcd, "AB");
  Feed(lcd, {0xFE, 0x48});
  Type(lcd, "H");
  // The two cursors are hidden by separate commands: 54h takes away the block and leaves the
  // underline until 4Bh.
  Feed(lcd, {0xFE, 0x54});
  EXPECT_FALSE(lcd.BlockCursorShown());
  EXPECT_TRUE(lcd.UnderlineCursorShown());
  Feed(lcd, {0xFE, 0x4B});
  EXPECT_FALSE(lcd.UnderlineCursorShown());
  EXPECT_EQ(lcd.Render(),
            "+--------------------+\n"
            "|H                   |\n"
            "|                  AB|\n"
            "+--------------------+\n");
  EXPECT_EQ(lcd.CommandsReceived(), 5u);
  EXPECT_EQ(lcd.CommandsReceived(LcdAction::kGotoColumnRow), 1u);
  // Text and command bytes count alike, prefixes and parameters included: 23 in all.
  EXPECT_EQ(lcd.BytesReceived(), 8u + 2 + 4 + 2 + 2 + 1 + 2 + 2);
  EXPECT_EQ(lcd.CommandsIgnored(), 0u);
}

TEST(FeLcdDouble, UnknownCommandsAndPositionsOutsideTheGridAreDropped) {
  FeLcd lcd(16, 2);
  Feed(lcd, {0xFE, 0x47, 2, 1});
  Feed(lcd, {0xFE, 0x99});         // unknown: neither byte is shown
  Feed(lcd, {0xFE, 0x47, 17, 1});  // beyond the last column: the cursor stays
  Feed(lcd, {0xFE, 0x47, 1, 0});   // rows count from 1
  Type(lcd, "x");
  EXPECT_TRUE(LcdRowIs(lcd, 1, " x" + std::string(14, ' ')));
  EXPECT_EQ(lcd.CommandsIgnored(), 3u);
  // The three gotos count as received even though two were refused for their position; the unknown
  // 99h counts only as ignored.
  EXPECT_EQ(lcd.CommandsReceived(), 3u);
}

TEST(FeLcdDouble, GlyphsAreKeptUnderTheirCodeModulo8AndShownAsStandIns) {
  FeLcd lcd(8, 1);
  // Code 9 lands in slot 1, since 9 modulo 8 is 1, and the eight bytes after it are the glyph's
  // rows.
  Feed(lcd, {0xFE, 0x4E, 9, 1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(lcd.GlyphInSlot(1), (dev::SerialLcd::Glyph{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(lcd.GlyphInSlot(0), dev::SerialLcd::Glyph{});
  // Codes 00h to 0Fh show their slot's digit, so 09h gives ① and 0Fh gives ⑦, while 10h and B3h
  // show as a dot.
  Feed(lcd, {0x00, 0x01, 0x07, 0x09, 0x0F, 0x10, 0xB3, '_'});
  EXPECT_EQ(lcd.RenderRow(1), "⓪①⑦①⑦··_");
  EXPECT_EQ(lcd.Cell(3, 1), 0x07);
}

TEST(AddressLcdDouble, OneByteAddressesRowTimesWidthPlusColumnPlusOffset) {
  AddressLcd lcd;  // 20 x 4, FE 47 then 80h + address
  // Address 45 is 2 * 20 + 5, which is row 2 and column 5 from zero, so column 6 of row 3 when
  // counted from 1.
  Feed(lcd, {0xFE, 0x47, 0x80 + 2 * 20 + 5});
  EXPECT_EQ(lcd.CursorColumn(), 6);
  EXPECT_EQ(lcd.CursorRow(), 3);
  Feed(lcd, {0xFE, 0x47, 0x80 + 4 * 20});  // the row after the last
  EXPECT_EQ(lcd.CommandsIgnored(), 1u);
  // 7Fh minus the offset 80h wraps to 255 in a byte, far past the last address, 79, so the cursor
  // must not move.
  Feed(lcd, {0xFE, 0x47, 0x7F});  // below the offset: address 255
  EXPECT_EQ(lcd.CommandsIgnored(), 2u);
  EXPECT_EQ(lcd.CursorRow(), 3);
  // Unlike on the other display, this single command hides both cursors.
  Feed(lcd, {0xFE, 0x54});
  EXPECT_FALSE(lcd.BlockCursorShown());
  EXPECT_FALSE(lcd.UnderlineCursorShown());
}

TEST(AddressLcdDouble, PrefixAndClearAreConfigurable) {
  AddressLcdOptions options;
  options.width = 16;
  options.height = 2;
  options.gotoPrefix = {0x11};
  options.offset = 0;
  options.clear = {0x0C};
  // An empty sequence switches the command off, which leaves FEh free to be an ordinary character.
  options.hideCursor = {};
  options.defineGlyph = {};
  AddressLcd lcd(options);
  Type(lcd, "zz");
  // After the clear removes "zz", address 30 is row 2, column 15 of a 16-column grid; "ok" fills
  // its last two cells and the next two bytes wrap to row 1.
  Feed(lcd, {0x0C, 0x11, 16 + 14});
  Feed(lcd, {'o', 'k', 0xFE, 0x58});  // no FE commands here: both are characters, wrapping
  EXPECT_EQ(lcd.RenderRow(1), "·X" + std::string(14, ' '));
  EXPECT_EQ(lcd.RenderRow(2), std::string(14, ' ') + "ok");
  EXPECT_EQ(lcd.CommandsReceived(LcdAction::kClear), 1u);
}

TEST(SerialLcdDouble, RefusesCommandSetsItCannotTellApart) {
  AddressLcdOptions options;
  options.clear = {0xFE};  // begins the goto prefix FE 47
  EXPECT_THROW(AddressLcd{options}, std::invalid_argument);
  // With the clash removed, the next refusal can only come from the empty goto prefix.
  options.clear = {};
  options.gotoPrefix = {};
  EXPECT_THROW(AddressLcd{options}, std::invalid_argument);
  EXPECT_THROW(FeLcd(0, 2), std::invalid_argument);
}

}  // namespace
