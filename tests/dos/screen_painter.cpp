// PAINTSCR: 80x50 through the video BIOS, then the cells straight into text memory.
#include "tests/dos/screen_painter.h"

#include "pc/bios_data.h"  // kColorTextSegment
#include "pc/pc.h"         // PcInterrupt, PcPokeByte

namespace {

constexpr uint8_t kVideoServices = 0x10;
constexpr uint16_t kSetMode80x25 = 0x0003;  // AH 00h, mode 3: 80x25 colour text
constexpr uint16_t kLoad8x8Font = 0x1112;   // AX 1112h: the 8x8 font, 50 rows on VGA
constexpr uint16_t kBytesPerRow = 160;      // 80 cells of character and attribute
constexpr uint8_t kGrey = 0x07, kWhite = 0x0F, kCyan = 0x03, kYellow = 0x0E;

}  // namespace

void ScreenPainter::SetMode80x50() {
  Regs regs{};
  regs.ax = kSetMode80x25;
  PcInterrupt(kVideoServices, regs);
  regs = Regs{};
  regs.ax = kLoad8x8Font;  // BL 0: font block 0
  PcInterrupt(kVideoServices, regs);
}

// Rows and columns from 1, as the player's layout counts them.
void ScreenPainter::Put(uint8_t row, uint8_t column, const char* text, uint8_t attribute) {
  uint16_t offset = uint16_t((row - 1) * kBytesPerRow + (column - 1) * 2);
  for (; *text != 0; ++text, offset = uint16_t(offset + 2)) {
    PcPokeByte(kColorTextSegment, offset, uint8_t(*text));
    PcPokeByte(kColorTextSegment, uint16_t(offset + 1), attribute);
  }
}

void ScreenPainter::Main() {
  SetMode80x50();
  Put(2, 34, "Mpx", kWhite);           // the mark the player's screen is known by
  Put(4, 34, "Mountain Echo", kCyan);  // band
  Put(4, 48, "-", kGrey);              // the separator, in grey
  Put(4, 50, "Ridge Walk", kCyan);     // title
  Put(5, 34, "High Passes", kCyan);    // album
  Put(7, 58, "01:23", kWhite);         // play time
  Put(18, 15, "01", kGrey);            // the playlist, entry 2 highlighted
  Put(19, 15, "02", kYellow);
  Put(20, 15, "03", kGrey);
}
