// LCD traffic: command strings, the two cursor addressing forms, glyph definitions and bars.
#include "common/lcd.h"

void LcdCommands::LcdSendText(TextView text) {
  for (uint16_t i = 0; i < text.length; ++i) LcdSendByte(uint8_t(text.chars[i]));
}

void LcdCommands::LcdClear() {
  SendCommand(settings_.ClearCommand);
}

void LcdCommands::LcdHideCursor() {
  SendCommand(settings_.HideCursorCommand);
}

// The LCD's own column and row numbers start at the first column and row of its definition. A
// goto offset of 0 sends them as two bytes; otherwise one byte addresses the cell in row order.
void LcdCommands::LcdGoto(uint8_t column, uint8_t row) {
  const uint8_t c = uint8_t(column + settings_.FirstColumn - 1);
  const uint8_t r = uint8_t(row + settings_.FirstRow - 1);
  SendCommand(settings_.GotoCommand);
  if (settings_.GotoOffset == 0) {
    LcdSendByte(c);
    LcdSendByte(r);
  } else {
    LcdSendByte(uint8_t(r * settings_.LcdWidth + c + settings_.GotoOffset));
  }
}

void LcdCommands::LcdLoadCustomCharacters() {
  for (uint8_t glyph = 0; glyph < kCustomGlyphCount; ++glyph) {
    SendCommand(settings_.CustomCharCommand);
    LcdSendByte(uint8_t(settings_.FirstCustomChar + glyph));
    for (uint8_t rowBits : CustomGlyphs[glyph]) LcdSendByte(rowBits);
  }
}

// Half the level picks the cell: 0 empty, 1 the underscore, 2 to 7 the bar glyph that many rows
// high. Levels above 15 do not occur; they show the full bar.
void LcdCommands::SendBar(uint8_t level) {
  uint8_t height = uint8_t(level / 2);
  if (height > kCustomGlyphCount - 1) height = kCustomGlyphCount - 1;
  if (height == 0) {
    LcdSendByte(kSpectrumEmpty);
  } else if (height == 1) {
    LcdSendByte(kSpectrumLowest);
  } else {
    LcdSendByte(height);
  }
}

void LcdCommands::LcdDrawSpectrum(uint8_t column, uint8_t row, uint8_t width,
                                  const BandLevels& levels) {
  LcdGoto(column, row);
  uint8_t bars = width;
  if (bars > kSpectrumBandCount) {
    if (bars <= kCenteredMaxWidth) {
      for (uint8_t i = 0; i < (bars - kSpectrumBandCount) / 2; ++i) LcdSendByte(' ');
    }
    bars = kSpectrumBandCount;
  }
  if (bars < kSpreadMinBars) bars = kSpreadMinBars;
  if (bars > kSpreadMaxBars) {
    for (uint8_t band = 1; band <= bars; ++band) SendBar(levels[band - 1]);
    return;
  }
  const uint8_t* bands = SpectrumSteps[bars - kSpreadMinBars];
  for (uint8_t k = 0; k < bars; ++k) SendBar(levels[bands[k] - 1]);
}
