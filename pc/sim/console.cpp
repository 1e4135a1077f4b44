// Standard output and the text window of the simulated PC, written into text video memory.
#include "pc/sim/console.h"

#include "pc/bios_data.h"
#include "pc/sim/machine.h"

namespace sim {

namespace {
// Real-mode arithmetic: the segment times 16 plus the offset, so 0040:006C is linear 46Ch. The
// segment is widened first, which keeps the product in 32 unsigned bits.
uint32_t BdaLinear(uint16_t offset) {
  return uint32_t(kBiosDataSegment) * 16 + offset;
}
}  // namespace

Console::Console(Machine& machine) : machine_(machine) {}

// Read from the BIOS data area at each call, so a mode change shows at once. A zero there counts
// as 80, or ResetWindow would compute a right edge of 255.
uint16_t Console::Columns() const {
  const uint16_t columns = machine_.ReadWord(BdaLinear(kBdaVideoColumns));
  return columns == 0 ? 80 : columns;
}

// The BIOS keeps the number of the last row, not the count: 24 means 25 rows.
uint16_t Console::Rows() const {
  return uint16_t(machine_.ReadByte(BdaLinear(offsetof(BiosDataArea, videoRows))) + 1);
}

uint16_t Console::VideoSegment() const {
  return machine_.ReadByte(BdaLinear(kBdaVideoMode)) == 7 ? kMonoTextSegment : kColorTextSegment;
}

// A cell is two bytes, the character and then its attribute. With 80 columns, column 5 of row 2
// lies (2 * 80 + 5) * 2 = 330 bytes into the segment.
uint32_t Console::CellAddress(uint8_t column0, uint8_t row0) const {
  return uint32_t(VideoSegment()) * 16 + (uint32_t(row0) * Columns() + column0) * 2;
}

// The cursor lives in the BIOS data area, column in the low byte and row in the high one, so
// whatever else writes those bytes moves this console's cursor too.
uint8_t Console::CursorColumn0() const {
  return machine_.ReadByte(BdaLinear(offsetof(BiosDataArea, cursorPosition)));
}

uint8_t Console::CursorRow0() const {
  return machine_.ReadByte(BdaLinear(offsetof(BiosDataArea, cursorPosition) + 1));
}

void Console::SetCursor0(uint8_t column0, uint8_t row0) {
  machine_.WriteByte(BdaLinear(offsetof(BiosDataArea, cursorPosition)), column0);
  machine_.WriteByte(BdaLinear(offsetof(BiosDataArea, cursorPosition) + 1), row0);
}

// Takes the shape from the BIOS data area, which must already describe the new mode. The cursor
// stays where it is.
void Console::ResetWindow() {
  left_ = 0;
  top_ = 0;
  right_ = uint8_t(Columns() - 1);
  bottom_ = uint8_t(Rows() - 1);
}

void Console::SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  // As the text window of the DOS run-time: an impossible rectangle is ignored.
  if (left < 1 || top < 1 || left > right || top > bottom || right > Columns() || bottom > Rows()) {
    return;
  }
  left_ = uint8_t(left - 1);
  top_ = uint8_t(top - 1);
  right_ = uint8_t(right - 1);
  bottom_ = uint8_t(bottom - 1);
  // An accepted window takes the cursor to its top left corner; a rejected one leaves both window
  // and cursor alone.
  SetCursor0(left_, top_);
}

void Console::GetWindow(uint8_t& left, uint8_t& top, uint8_t& right, uint8_t& bottom) const {
  left = uint8_t(left_ + 1);
  top = uint8_t(top_ + 1);
  right = uint8_t(right_ + 1);
  bottom = uint8_t(bottom_ + 1);
}

void Console::GotoXY(uint8_t column, uint8_t row) {
  // With a window over columns 11 to 20, left_ is 10 and right_ is 19: column 10 gives 19 and
  // passes, column 11 gives 20 and is ignored.
  if (column < 1 || row < 1 || left_ + column - 1 > right_ || top_ + row - 1 > bottom_) return;
  SetCursor0(uint8_t(left_ + column - 1), uint8_t(top_ + row - 1));
}

uint8_t Console::WhereX() const {
  return uint8_t(CursorColumn0() - left_ + 1);
}
uint8_t Console::WhereY() const {
  return uint8_t(CursorRow0() - top_ + 1);
}

// The cells of a row lie one after the other, so a row's first address is looked up once.
void Console::BlankCells(uint8_t row0, uint8_t first0, uint8_t last0) {
  uint32_t address = CellAddress(first0, row0);
  // The counter is wider than last0, so the loop also ends when last0 is 255.
  for (uint16_t column = first0; column <= last0; ++column, address += 2) {
    machine_.WriteByte(address, ' ');
    machine_.WriteByte(address + 1, attribute_);
  }
}

void Console::ClearScreen() {
  for (uint8_t row = top_; row <= bottom_; ++row) BlankCells(row, left_, right_);
  SetCursor0(left_, top_);
}

void Console::ClearToLineEnd() {
  BlankCells(CursorRow0(), CursorColumn0(), right_);
}

void Console::ScrollWindowUp() {
  // Going from the top down, each row is read before it is overwritten. A window of one row copies
  // nothing and is just blanked.
  for (uint8_t row = top_; row < bottom_; ++row) {
    uint32_t to = CellAddress(left_, row);
    uint32_t from = CellAddress(left_, uint8_t(row + 1));
    for (uint16_t column = left_; column <= right_; ++column, to += 2, from += 2) {
      machine_.WriteWord(to, machine_.ReadWord(from));
    }
  }
  BlankCells(bottom_, left_, right_);
}

void Console::NewLine() {
  // The column is kept in both cases. On the last row the text moves up instead of the cursor.
  if (CursorRow0() >= bottom_) {
    ScrollWindowUp();
  } else {
    SetCursor0(CursorColumn0(), uint8_t(CursorRow0() + 1));
  }
}

void Console::PutChar(uint8_t c) {
  switch (c) {
    case '\r':
      SetCursor0(left_, CursorRow0());
      return;
    case '\n':
      NewLine();
      return;
    case 0x08:
      // Moves without erasing, and stops at the window's left edge rather than going up a row.
      if (CursorColumn0() > left_) SetCursor0(uint8_t(CursorColumn0() - 1), CursorRow0());
      return;
    case 0x07:
      return;
    default:
      break;
  }
  machine_.WriteByte(CellAddress(CursorColumn0(), CursorRow0()), c);
  machine_.WriteByte(CellAddress(CursorColumn0(), CursorRow0()) + 1, attribute_);
  // The wrap comes right after the last column is written, not before the next character. A
  // character in the bottom right corner therefore scrolls the window at once, and CR LF after a
  // full row leaves an empty row.
  if (CursorColumn0() >= right_) {
    SetCursor0(left_, CursorRow0());
    NewLine();
  } else {
    SetCursor0(uint8_t(CursorColumn0() + 1), CursorRow0());
  }
}

void Console::Write(TextView text) {
  // The transcript takes the raw bytes, control characters included, even those that PutChar
  // ignores.
  transcript_.append(text.chars, text.length);
  for (uint16_t i = 0; i < text.length; ++i) PutChar(uint8_t(text.chars[i]));
}

uint8_t Console::CharAt(uint8_t column, uint8_t row) const {
  return machine_.ReadByte(CellAddress(uint8_t(column - 1), uint8_t(row - 1)));
}

uint8_t Console::AttributeAt(uint8_t column, uint8_t row) const {
  return machine_.ReadByte(CellAddress(uint8_t(column - 1), uint8_t(row - 1)) + 1);
}

std::string Console::RowText(uint8_t row) const {
  std::string text;
  for (uint16_t column = 1; column <= Columns(); ++column) {
    const uint8_t c = CharAt(uint8_t(column), row);
    // A cell holding 0 looks blank on the screen, so it reads as a space and is trimmed like one
    // at the row's end.
    text += c == 0 ? ' ' : char(c);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Console::ScreenText() const {
  // Built by appending only: g++ 12 at -O3 misreads a text put in front of a string as an
  // overlapping copy (-Wrestrict).
  std::string rule = "+";
  rule.append(Columns(), '-');
  rule += "+\n";
  std::string text = rule;
  for (uint16_t row = 1; row <= Rows(); ++row) {
    std::string line = RowText(uint8_t(row));
    // RowText trimmed the row; padding it again keeps the right border in line.
    line.resize(Columns(), ' ');
    text += '|';
    text += line;
    text += "|\n";
  }
  return text + rule;
}

}  // namespace sim
