// The text window on the screen: window, attribute, cursor, wrap and scroll, written straight
// into text video memory; the BIOS moves the cursor and scrolls.
#include "pc/bios_data.h"
#include "pc/dos/console.h"
#include "pc/dos/runtime.h"

namespace {

// The edges are absolute 0-based screen cells, while the Pc functions take and return 1-based
// coordinates. The cursor is not kept here: it is read back from the BIOS data area each time.
struct Window {
  uint8_t left, top, right, bottom;  // 0-based, inclusive
  uint8_t attribute;
  uint8_t ready;
};
Window window;

uint16_t Columns() {
  const uint16_t columns = PcPeekWord(kBiosDataSegment, kBdaVideoColumns);
  return columns == 0 ? 80 : columns;
}

// The BIOS stores the last row's index, so 24 gives 25 rows; 0 counts as not filled in and also
// gives 25.
uint16_t Rows() {
  const uint8_t lastRow = PcPeekByte(kBiosDataSegment, offsetof(BiosDataArea, videoRows));
  return lastRow == 0 ? 25 : uint16_t(lastRow + 1);
}

uint16_t VideoSegment() {
  return PcPeekByte(kBiosDataSegment, kBdaVideoMode) == 7 ? kMonoTextSegment : kColorTextSegment;
}

uint8_t ActivePage() {
  return PcPeekByte(kBiosDataSegment, offsetof(BiosDataArea, activePage));
}

// Each cell takes two bytes: with 80 columns, column 5 of row 2 lies (2 * 80 + 5) * 2 = 330 bytes
// into the active page.
uint16_t CellOffset(uint8_t column0, uint8_t row0) {
  return uint16_t(PcPeekWord(kBiosDataSegment, offsetof(BiosDataArea, videoPageOffset)) +
                  (uint16_t(row0) * Columns() + column0) * 2);
}

uint8_t CursorColumn0() {
  return PcPeekByte(kBiosDataSegment,
                    uint16_t(offsetof(BiosDataArea, cursorPosition) + ActivePage() * 2));
}

uint8_t CursorRow0() {
  return PcPeekByte(kBiosDataSegment,
                    uint16_t(offsetof(BiosDataArea, cursorPosition) + ActivePage() * 2 + 1));
}

// Going through the BIOS also updates the stored position that CursorColumn0 and CursorRow0 read
// next.
void SetCursor0(uint8_t column0, uint8_t row0) {
  Regs regs{};
  regs.ax = 0x0200;
  regs.bx = MakeWord(ActivePage(), 0);
  regs.dx = MakeWord(row0, column0);
  PcInterrupt(0x10, regs);
}

// The first use takes the whole screen in attribute 07h; the size is not measured again after
// that.
Window& Current() {
  if (!window.ready) {
    window.ready = 1;
    window.left = 0;
    window.top = 0;
    window.right = uint8_t(Columns() - 1);
    window.bottom = uint8_t(Rows() - 1);
    window.attribute = 0x07;
  }
  return window;
}

// BIOS scroll of the window: `lines` up, 0 clears it; new lines in the current attribute.
void ScrollUp(uint8_t lines) {
  const Window& w = Current();
  Regs regs{};
  regs.ax = MakeWord(0x06, lines);
  regs.bx = MakeWord(w.attribute, 0);
  regs.cx = MakeWord(w.top, w.left);
  regs.dx = MakeWord(w.bottom, w.right);
  PcInterrupt(0x10, regs);
}

// The column stays as it is, so a line end needs "\r\n". On the bottom row the text moves up and
// the cursor stays.
void NewLine() {
  if (CursorRow0() >= Current().bottom) {
    ScrollUp(1);
  } else {
    SetCursor0(CursorColumn0(), uint8_t(CursorRow0() + 1));
  }
}

void PutChar(uint8_t c) {
  const Window& w = Current();
  switch (c) {
    case '\r':
      SetCursor0(w.left, CursorRow0());
      return;
    case '\n':
      NewLine();
      return;
    case 0x08:
      // Backspace only moves the cursor, erasing nothing, and stops at the window's left edge.
      if (CursorColumn0() > w.left) SetCursor0(uint8_t(CursorColumn0() - 1), CursorRow0());
      return;
    case 0x07:
      return;
    default:
      break;
  }
  const uint8_t column = CursorColumn0();
  // The character is the low byte and the attribute the high one: 'A' in 07h is stored as 0741h.
  PcPokeWord(VideoSegment(), CellOffset(column, CursorRow0()), MakeWord(w.attribute, c));
  // The wrap comes at once, not with the next character, so filling the bottom right cell scrolls
  // the window.
  if (column >= w.right) {
    SetCursor0(w.left, CursorRow0());
    NewLine();
  } else {
    SetCursor0(uint8_t(column + 1), CursorRow0());
  }
}

}  // namespace

void ScreenWrite(TextView text) {
  for (uint16_t i = 0; i < text.length; ++i) PutChar(uint8_t(text.chars[i]));
}

void PcSetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  // An impossible rectangle is ignored.
  if (left < 1 || top < 1 || left > right || top > bottom || right > Columns() || bottom > Rows()) {
    return;
  }
  Window& w = Current();
  w.left = uint8_t(left - 1);
  w.top = uint8_t(top - 1);
  w.right = uint8_t(right - 1);
  w.bottom = uint8_t(bottom - 1);
  SetCursor0(w.left, w.top);
}

void PcGetWindow(uint8_t& left, uint8_t& top, uint8_t& right, uint8_t& bottom) {
  const Window& w = Current();
  left = uint8_t(w.left + 1);
  top = uint8_t(w.top + 1);
  right = uint8_t(w.right + 1);
  bottom = uint8_t(w.bottom + 1);
}

void PcGotoXY(uint8_t column, uint8_t row) {
  const Window& w = Current();
  // The sums are computed as int and cannot wrap at 255. With left 10 and right 19, column 10 is
  // accepted and column 11 leaves the cursor alone.
  if (column < 1 || row < 1 || w.left + column - 1 > w.right || w.top + row - 1 > w.bottom) return;
  SetCursor0(uint8_t(w.left + column - 1), uint8_t(w.top + row - 1));
}

uint8_t PcWhereX() {
  return uint8_t(CursorColumn0() - Current().left + 1);
}

uint8_t PcWhereY() {
  return uint8_t(CursorRow0() - Current().top + 1);
}

void PcSetTextAttribute(uint8_t attribute) {
  Current().attribute = attribute;
}

uint8_t PcTextAttribute() {
  return Current().attribute;
}

void PcClearScreen() {
  // Scrolling by 0 lines blanks the window but does not move the cursor, which is therefore set
  // separately.
  ScrollUp(0);
  SetCursor0(Current().left, Current().top);
}

void PcClearToLineEnd() {
  const Window& w = Current();
  const uint8_t row = CursorRow0();
  // Writing the cells directly leaves the cursor in place and cannot cause a wrap or scroll, even
  // in the last column.
  for (uint8_t column = CursorColumn0(); column <= w.right; ++column) {
    PcPokeWord(VideoSegment(), CellOffset(column, row), MakeWord(w.attribute, ' '));
  }
}
