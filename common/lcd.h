// The LCD command layer: the active LCD's command strings and cursor rule turned into bytes on
// port 1, plus the custom glyphs and the spectrum-analyser bars.
#pragma once

#include <cstdint>  // fixed widths

#include "common/lcd_settings.h"  // LcdSettings
#include "common/serial.h"        // UartDriver
#include "pc/pc.h"                // TextView

constexpr uint8_t kLcdPort = 1;  // the LCD is always on COM1

// ---- Custom glyphs ----
constexpr uint8_t kCustomGlyphCount = 8;
constexpr uint8_t kGlyphRows = 8;
// Top row first, bit 0 the rightmost pixel. The bars use 3Fh; a 5-pixel cell shows the low five
// bits. The last row of every glyph stays empty.
inline constexpr uint8_t CustomGlyphs[kCustomGlyphCount][kGlyphRows] = {
    {0x02, 0x06, 0x0E, 0x1E, 0x0E, 0x06, 0x02, 0x00},  // triangle pointing left
    {0x08, 0x0C, 0x0E, 0x0F, 0x0E, 0x0C, 0x08, 0x00},  // triangle pointing right
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x3F, 0x00},  // bar 2 rows high
    {0x00, 0x00, 0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x00},  // bar 3 rows high
    {0x00, 0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x00},  // bar 4 rows high
    {0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00},  // bar 5 rows high
    {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00},  // bar 6 rows high
    {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00},  // bar 7 rows high
};

// Character codes the layer and its callers put on the LCD besides text. Glyphs are sent under
// these codes whatever code the glyph definitions start at.
constexpr uint8_t kGlyphLeftTriangle = 0x00;
constexpr uint8_t kGlyphRightTriangle = 0x01;
constexpr uint8_t kSpectrumEmpty = 0x20;   // a band at level 0 or 1
constexpr uint8_t kSpectrumLowest = 0x5F;  // "_", a band at level 2 or 3

// ---- Spectrum analyser ----
constexpr uint8_t kSpectrumBandCount = 32;  // bands of the player's analyser
constexpr uint8_t kSpreadMinBars = 4;       // fewer cells still get this many bars
constexpr uint8_t kSpreadMaxBars = 9;       // from 10 bars on, bar k shows band k
constexpr uint8_t kCenteredMaxWidth = 40;

// The bands (from 1) that a row of 4 to 9 bars shows, left to right. They come from a position
// that starts at 1 and moves on by k x step after bar k (steps 3.6, 2.2, 1.45, 1.05, 0.8 and
// 0.6 for 4 to 9 bars), rounded to the nearest band with halves upward.
inline constexpr uint8_t SpectrumSteps[kSpreadMaxBars - kSpreadMinBars + 1][kSpreadMaxBars] = {
    {1, 5, 12, 23},           {1, 3, 8, 14, 23},           {1, 2, 5, 10, 16, 23},
    {1, 2, 4, 7, 12, 17, 23}, {1, 2, 3, 6, 9, 13, 18, 23}, {1, 2, 3, 5, 7, 10, 14, 18, 23},
};

using BandLevels = uint8_t[kSpectrumBandCount];  // 0 to 15 each, band 1 first

// The operations that write to the LCD. The settings are read at every call, so a program that
// fills its own LcdSettings (the resident program's loader, or the text utility's reader) uses
// the same code. No operation checks whether an LCD is configured: the callers do.
class LcdCommands {
 public:
  LcdCommands(UartDriver& uart, const LcdSettings& settings) : uart_(uart), settings_(settings) {}

  // Sends the bytes of `text` in order, unchanged.
  void LcdSendText(TextView text);
  void LcdSendByte(uint8_t byte) { uart_.UartWriteByte(kLcdPort, byte); }
  void LcdClear();
  void LcdHideCursor();
  // Moves the cursor to `column`, `row` (both from 1) by the LCD's addressing rule.
  void LcdGoto(uint8_t column, uint8_t row);
  // Defines the eight CustomGlyphs under the codes from the first custom character on.
  void LcdLoadCustomCharacters();
  // Writes a row of bars at `column`, `row`: one cell per band for `width` 10 to 32, centred for
  // 33 to 40, 32 bars for a wider row, a spread selection of bands for 4 to 9 cells, and 4 bars
  // for fewer. Cells right of the bars keep what they show.
  void LcdDrawSpectrum(uint8_t column, uint8_t row, uint8_t width, const BandLevels& levels);

 private:
  template <uint8_t N>
  void SendCommand(const BoundedString<N>& command) {
    LcdSendText(command.View());
  }
  void SendBar(uint8_t level);

  UartDriver& uart_;
  const LcdSettings& settings_;
};
