// SCRSHOT: text memory, row by row, into a file.
#include "tests/dos/screen_shot.h"

#include "pc/bios_data.h"  // kColorTextSegment, the screen's rows and columns
#include "pc/pc.h"         // PcCreateFile, PcPeekByte

namespace {

constexpr uint16_t kBdaRowsMinusOne = 0x84;

}  // namespace

void ScreenShot::Main() {
  char name[64];
  const uint8_t length = PcParam(1, name, sizeof name);
  PcFile file{};
  if (length == 0 || !PcCreateFile(TextView{name, length}, file)) PcExit(1);
  const uint8_t rows = uint8_t(PcPeekByte(kBiosDataSegment, kBdaRowsMinusOne) + 1);
  const uint16_t columns = PcPeekWord(kBiosDataSegment, kBdaVideoColumns);
  // Room for 132 characters plus CR and LF; the column test in the row loop keeps wider screens
  // from overrunning it.
  char line[134];
  bool written = true;
  for (uint8_t row = 0; row < rows && columns <= 132; ++row) {
    for (uint16_t column = 0; column < columns; ++column) {
      // Each cell is two bytes, character first, attribute skipped: with 80 columns, row 1, column
      // 2 is read at offset 164.
      line[column] = char(PcPeekByte(kColorTextSegment, uint16_t((row * columns + column) * 2)));
    }
    line[columns] = '\r';
    line[columns + 1] = '\n';
    // The write stands before the &&, so a failed row is remembered yet later rows are still
    // attempted.
    written = PcWriteFile(file, line, uint16_t(columns + 2)) && written;
  }
  // Closing comes first, so it happens even after a failed write.
  if (!PcCloseFile(file) || !written) PcExit(1);
}
