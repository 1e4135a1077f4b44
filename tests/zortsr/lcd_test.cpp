// The LCD command layer: the exact bytes it puts on COM1, and what an LCD makes of them.
#include "common/lcd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/lcd_settings.h"
#include "common/serial.h"
#include "devices/lcd_double.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Host {
  UartDriver uart;
  LcdSettings settings{};
  LcdCommands lcd{uart, settings};
  void Main() {}
};

// What an LCD on the line receives.
struct Recorder : sim::SerialLine {
  void OnByteTransmitted(uint8_t byte) override { bytes.push_back(byte); }
  Bytes bytes;
};

// The settings of an LCD with the common FE commands, 20 x 4, columns and rows from 1.
void UseFeCommands(LcdSettings& s) {
  s.LcdWidth = 20;
  s.LcdHeight = 4;
  s.FirstColumn = 1;
  s.FirstRow = 1;
  s.ClearCommand.Assign("\xFE\x58");
  s.HideCursorCommand.Assign("\xFE\x54\xFE\x4B");
  s.GotoCommand.Assign("\xFE\x47");
  s.GotoOffset = 0;
  s.CustomCharCommand.Assign("\xFE\x4E");
  s.FirstCustomChar = 0;
}

// A program run with COM1 set up for the LCD and a device on its line.
class LcdLayer : public testing::Test {
 protected:
  LcdLayer() : host(pc.Begin<Host>("")), settings(host.settings), lcd(host.lcd) {
    UseFeCommands(settings);
    host.uart.UartInitialise();
    Attach(&recorder);
  }
  ~LcdLayer() override {
    if (pc.Running()) pc.End();
  }

  // The UART tells a device of line settings when they change, so each device gets its own.
  void Attach(sim::SerialLine* device, int32_t baud = 115200, uint8_t parity = 0) {
    pc.Uart(kLcdPort).Attach(device);
    host.uart.UartSetup(kLcdPort, baud, parity, 8, 1);
  }
  // Everything sent so far, once the last byte has left the UART; the record starts anew.
  Bytes Sent() {
    sim::Uart& chip = pc.Uart(kLcdPort);
    EXPECT_TRUE(pc.AdvanceUntil([&] { return (chip.Lsr() & kLsrTransmitterEmpty) != 0; },
                                10 * sim::kSecond));
    Bytes sent;
    sent.swap(recorder.bytes);
    return sent;
  }

  sim::Machine pc;
  Recorder recorder;
  Host& host;
  LcdSettings& settings;
  LcdCommands& lcd;
};

TEST_F(LcdLayer, SendTextClearAndHideCursorSendTheirBytesUnchanged) {
  lcd.LcdSendText(TextView{"A\0\xFF~", 4});
  EXPECT_EQ(Sent(), (Bytes{'A', 0x00, 0xFF, '~'}));
  lcd.LcdSendText(TextView{"", 0});
  lcd.LcdSendByte(0x07);
  EXPECT_EQ(Sent(), (Bytes{0x07}));
  lcd.LcdClear();
  lcd.LcdHideCursor();
  EXPECT_EQ(Sent(), (Bytes{0xFE, 0x58, 0xFE, 0x54, 0xFE, 0x4B}));
  settings.ClearCommand.Clear();
  settings.HideCursorCommand.Clear();
  lcd.LcdClear();
  lcd.LcdHideCursor();
  EXPECT_EQ(Sent(), Bytes{}) << "empty commands send nothing";
}

TEST_F(LcdLayer, GotoSendsColumnAndRowOrOneAddressByte) {
  struct Case {
    const char* what;
    uint8_t firstColumn, firstRow, offset, width;
    const char* command;
    uint8_t column, row;
    Bytes sent;
  };
  const Case cases[] = {
      {"column and row from 1", 1, 1, 0, 20, "\xFE\x47", 5, 2, {0xFE, 0x47, 0x05, 0x02}},
      {"column and row from 0", 0, 0, 0, 20, "\xFE\x47", 1, 1, {0xFE, 0x47, 0x00, 0x00}},
      {"empty goto command", 1, 1, 0, 20, "", 3, 2, {0x03, 0x02}},
      {"first column kept to 8 bits", 255, 1, 0, 20, "\xFE\x47", 2, 1, {0xFE, 0x47, 0x00, 0x01}},
      {"address 1 x 20 + 0 + 128", 0, 0, 128, 20, "\xFE\x47", 1, 2, {0xFE, 0x47, 0x94}},
      {"address 3 x 40 + 39 + 200 wraps", 0, 0, 200, 40, "\xFE\x47", 40, 4, {0xFE, 0x47, 0x67}},
      {"address 4 x 40 + 40 + 200 wraps", 1, 1, 200, 40, "\xFE\x47", 40, 4, {0xFE, 0x47, 0x90}},
      {"one-byte command", 0, 0, 1, 16, "\x11", 16, 2, {0x11, 0x20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.FirstColumn = c.firstColumn;
    settings.FirstRow = c.firstRow;
    settings.GotoOffset = c.offset;
    settings.LcdWidth = c.width;
    settings.GotoCommand.Assign(c.command);
    lcd.LcdGoto(c.column, c.row);
    EXPECT_EQ(Sent(), c.sent);
  }
}

// The glyph rows as the LCD is to receive them, glyph 0 first.
const Bytes kGlyphRows[8] = {
    {0x02, 0x06, 0x0E, 0x1E, 0x0E, 0x06, 0x02, 0x00},
    {0x08, 0x0C, 0x0E, 0x0F, 0x0E, 0x0C, 0x08, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x3F, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x00},
    {0x00, 0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x00},
    {0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00},
    {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00},
    {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00},
};

TEST_F(LcdLayer, CustomCharactersAreDefinedFromTheFirstCustomCode) {
  struct Case {
    const char* command;
    uint8_t first;
    uint8_t codes[8];
  };
  const Case cases[] = {
      {"\xFE\x4E", 8, {8, 9, 10, 11, 12, 13, 14, 15}},
      {"\xFE\x4E", 252, {252, 253, 254, 255, 0, 1, 2, 3}},
      {"", 0, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.first));
    settings.CustomCharCommand.Assign(c.command);
    settings.FirstCustomChar = c.first;
    lcd.LcdLoadCustomCharacters();
    Bytes expected;
    for (int glyph = 0; glyph < 8; ++glyph) {
      for (const char* b = c.command; *b != 0; ++b) expected.push_back(uint8_t(*b));
      expected.push_back(c.codes[glyph]);
      expected.insert(expected.end(), kGlyphRows[glyph].begin(), kGlyphRows[glyph].end());
    }
    const Bytes sent = Sent();
    EXPECT_EQ(sent.size(), c.command[0] != 0 ? 88u : 72u);
    EXPECT_EQ(sent, expected);
  }
}

// The bands of a spread of n bars by the stepping rule: a position from 1 that moves on by
// k x step after bar k, rounded with halves upward. In hundredths, so the rounding is exact.
std::vector<int> SpreadBands(int bars) {
  const int stepHundredths[] = {360, 220, 145, 105, 80, 60};  // 4 to 9 bars
  std::vector<int> bands;
  int position = 100;
  for (int k = 1; k <= bars; ++k) {
    bands.push_back((position + 50) / 100);
    position += k * stepHundredths[bars - 4];
  }
  return bands;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> bands;
  for (int band = first; band <= last; ++band) bands.push_back(band);
  return bands;
}

// What a row of bars shows: the centring spaces, then for each bar the band it shows.
struct BarRow {
  int spaces = 0;
  std::vector<int> bands;
  bool operator==(const BarRow&) const = default;
};

void PrintTo(const BarRow& row, std::ostream* out) {
  *out << row.spaces << " spaces, bands";
  for (int band : row.bands) *out << ' ' << band;
}

class Spectrum : public LcdLayer {
 protected:
  // Draws once per band with that band full and all others at the underscore level, and finds
  // for each bar cell the band that filled it.
  BarRow Draw(uint8_t width) {
    BarRow row;
    std::vector<int> cellBand;
    for (int band = 1; band <= 32; ++band) {
      BandLevels levels;
      for (uint8_t& level : levels) level = 2;
      levels[band - 1] = 15;
      lcd.LcdDrawSpectrum(3, 2, width, levels);
      Bytes sent = Sent();
      EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{0xFE, 0x47, 3, 2}));
      sent.erase(sent.begin(), sent.begin() + 4);
      row.spaces = 0;
      while (row.spaces < int(sent.size()) && sent[size_t(row.spaces)] == ' ') ++row.spaces;
      cellBand.resize(sent.size() - size_t(row.spaces), 0);
      for (size_t cell = 0; cell < cellBand.size(); ++cell) {
        const uint8_t shown = sent[size_t(row.spaces) + cell];
        EXPECT_TRUE(shown == '_' || shown == 7) << "cell " << cell << ": " << int(shown);
        if (shown == 7) cellBand[cell] = band;
      }
    }
    row.bands = cellBand;
    return row;
  }
};

TEST_F(Spectrum, WidthChoosesBarsBandsAndCentring) {
  const std::pair<uint8_t, BarRow> cases[] = {
      {0, {0, {1, 5, 12, 23}}},
      {3, {0, {1, 5, 12, 23}}},
      {4, {0, SpreadBands(4)}},
      {5, {0, SpreadBands(5)}},
      {6, {0, SpreadBands(6)}},
      {7, {0, SpreadBands(7)}},
      {8, {0, {1, 2, 3, 6, 9, 13, 18, 23}}},
      {9, {0, SpreadBands(9)}},
      {10, {0, Range(1, 10)}},
      {16, {0, Range(1, 16)}},
      {32, {0, Range(1, 32)}},
      {33, {0, Range(1, 32)}},
      {35, {1, Range(1, 32)}},
      {40, {4, Range(1, 32)}},
      {41, {0, Range(1, 32)}},
      {252, {0, Range(1, 32)}},  // the width 8 - 12 kept to 8 bits
  };
  for (const auto& [width, expected] : cases) {
    SCOPED_TRACE(int(width));
    EXPECT_EQ(Draw(width), expected);
  }
  EXPECT_EQ(SpreadBands(7), (std::vector<int>{1, 2, 4, 7, 12, 17, 23})) << "11.5 rounds up";
}

TEST_F(LcdLayer, LevelHalvedPicksSpaceUnderscoreOrBarGlyph) {
  BandLevels levels{};
  for (uint8_t band = 0; band < 16; ++band) levels[band] = band;
  lcd.LcdDrawSpectrum(1, 1, 16, levels);
  EXPECT_EQ(Sent(),
            (Bytes{0xFE, 0x47, 1, 1, ' ', ' ', '_', '_', 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}));
}

TEST_F(LcdLayer, FeLcdShowsTextAndGlyphsWhereTheyWereSent) {
  dev::FeLcd display(20, 4);
  Attach(&display, 9600, 3);
  lcd.LcdSendText(View("garbage"));
  lcd.LcdClear();
  lcd.LcdHideCursor();
  settings.FirstCustomChar = 8;  // the LCD keeps codes 8 to 15 as glyphs 0 to 7
  lcd.LcdLoadCustomCharacters();
  lcd.LcdGoto(3, 2);
  lcd.LcdSendText(View("Band"));
  lcd.LcdGoto(20, 1);
  lcd.LcdSendByte('>');
  BandLevels levels{};
  levels[0] = 15;
  levels[1] = 4;
  levels[2] = 2;
  lcd.LcdDrawSpectrum(1, 4, 8, levels);
  Sent();
  EXPECT_EQ(display.Render(),
            "+--------------------+\n"
            "|                   >|\n"
            "|  Band              |\n"
            "|                    |\n"
            "|⑦②_                 |\n"
            "+--------------------+\n");
  for (int slot = 0; slot < 8; ++slot) {
    const dev::SerialLcd::Glyph& glyph = display.GlyphInSlot(slot);
    EXPECT_EQ(Bytes(glyph.begin(), glyph.end()), kGlyphRows[slot]) << "glyph " << slot;
  }
  EXPECT_FALSE(display.BlockCursorShown());
  EXPECT_FALSE(display.UnderlineCursorShown());
  EXPECT_EQ(display.CommandsIgnored(), 0u);
  EXPECT_EQ(display.LineBaud(), 9600u);
  EXPECT_EQ(display.LineControl(), 0x1B) << "8 data bits, even parity, 1 stop bit";
}

TEST_F(LcdLayer, AddressLcdFollowsTheOneByteGoto) {
  dev::AddressLcd display;  // prefix FE 47, address row x 20 + column + 128
  Attach(&display);
  settings.FirstColumn = 0;
  settings.FirstRow = 0;
  settings.GotoOffset = 128;
  lcd.LcdClear();
  lcd.LcdGoto(18, 3);
  lcd.LcdSendText(View("end"));
  lcd.LcdGoto(1, 4);
  lcd.LcdSendText(View("x"));
  Sent();
  EXPECT_EQ(display.RenderRow(3), "                 end");
  EXPECT_EQ(display.RenderRow(4), "x                   ");
  EXPECT_EQ(display.CommandsIgnored(), 0u);
}

}  // namespace
