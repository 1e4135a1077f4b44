// Framed windows, the screen stack, word wrapping and the modal dialogs of the configuration
// program, drawn into the text screen through the text window and straight into video memory.
#include "zorcfg/ui.h"

#include <cstring>  // memcpy, memmove

#include "common/keyboard.h"  // ReadKey
#include "pc/bios_data.h"     // BIOS data area offsets, text video segments
#include "pc/pc.h"            // window, cursor, attribute, memory, ports, interrupts, heap

namespace {

constexpr uint8_t kVideoServices = 0x10;
constexpr uint16_t kEgaInformation = 0x1200;  // with BL = 10h
constexpr uint8_t kEgaInformationSubfunction = 0x10;
constexpr uint16_t kSetBlinkFunction = 0x1003;  // BL 1: bit 7 blinks, 0: bright background

// Equipment word bits 5-4 both set: the start-up video mode is 80x25 monochrome.
constexpr uint16_t kEquipmentVideoMask = 0x0030;
constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kHighestCgaTextMode = 3;

constexpr uint16_t kCgaModeControlPort = 0x3D8;
constexpr uint16_t kMdaModeControlPort = 0x3B8;
// Mode-control values without blinking, for BIOS modes 0 to 3 on the CGA and for the MDA:
// bit 0 80 columns (high resolution on the MDA), bit 2 black and white, bit 3 video on.
constexpr uint8_t kModeControl[5] = {0x0C, 0x08, 0x0D, 0x09, 0x09};
constexpr uint8_t kMdaModeControlEntry = 4;
constexpr uint8_t kModeControlBlink = 0x20;  // bit 5: attribute bit 7 blinks

constexpr uint8_t kColourHighlight = 0xF1;  // blue on white
constexpr uint8_t kColourPlain = 0x78;      // dark grey on light grey
constexpr uint8_t kFieldAttribute = 0xF0;   // black on white
constexpr uint8_t kOkAttribute = 0xF1;
constexpr uint8_t kDarkGrey = 0x08;

constexpr uint8_t kLowerHalfBlock = 0xDC;
constexpr uint8_t kUpperHalfBlock = 0xDF;
constexpr uint8_t kCarriageReturn = 0x0D;

constexpr uint8_t kMenuRowLimit = 20;
constexpr uint8_t kScreenCentreColumn = 40;
constexpr uint8_t kScreenCentreRow = 12;

const char kOkButton[] = " Ok ";
constexpr uint16_t kOkButtonLength = 4;

uint8_t Colours(uint8_t foreground, uint8_t background) {
  return uint8_t(background * 16 + foreground);
}

uint32_t TickCount() {
  const uint16_t low = PcPeekWord(kBiosDataSegment, kBdaTickCount);
  const uint16_t high = PcPeekWord(kBiosDataSegment, uint16_t(kBdaTickCount + 2));
  return (uint32_t(high) << 16) | low;
}

// Inserts a space before position `position` (from 1) as a string insert does: a position past
// the end appends, and in a full text the last character falls off, or the space itself when it
// would land beyond the last cell.
void InsertSpace(BoundedString<255>& text, uint16_t position) {
  if (position > text.length) position = uint16_t(text.length + 1);
  if (position > uint16_t(BoundedString<255>::kCapacity)) return;
  const uint8_t kept = text.Full() ? uint8_t(text.length - 1) : text.length;
  memmove(text.cells + position, text.cells + position - 1, kept - (position - 1));
  text.cells[position - 1] = ' ';
  text.length = uint8_t(kept + 1);
}

char& At(BoundedString<255>& text, uint16_t position) {
  return text.cells[position - 1];
}

// A carriage return becomes a space, and spaces follow it up to the next row start.
void BreakLines(BoundedString<255>& text, uint16_t width) {
  for (uint16_t p = 1; p < text.length; ++p) {
    if (At(text, p) != kCarriageReturn) continue;
    At(text, p) = ' ';
    for (uint16_t fill = uint16_t((width - p % width) % width); fill > 0; --fill) {
      InsertSpace(text, uint16_t(p + 1));
    }
  }
}

// A word that crosses a row end is pushed to the next row by spaces inserted before it.
void WrapWords(BoundedString<255>& text, uint16_t width) {
  uint16_t lastSpace = 1;
  for (uint16_t p = 1; p < text.length; ++p) {
    if (At(text, p) == ' ') lastSpace = p;
    if (p % width == 0 && At(text, p) != ' ' && At(text, uint16_t(p + 1)) != ' ') {
      InsertSpace(text, lastSpace);
      --p;  // check the same row end again until the word has moved on
    }
  }
}

// A row that starts with a space gets that space moved to its end.
void MoveLeadingSpaces(BoundedString<255>& text, uint16_t width) {
  for (uint16_t p = 1; p < text.length; ++p) {
    if (p % width == 1 && At(text, p) == ' ') {
      text.Delete(uint8_t(p), 1);
      InsertSpace(text, uint16_t(p + width - 1));
    }
  }
}

void FillLastRow(BoundedString<255>& text, uint16_t width) {
  while (text.length % width != 0 && text.Append(' ')) {
  }
}

bool IsFieldCharacter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

}  // namespace

TextUi::TextUi()
    : top_(nullptr),
      videoSegment_(PcPeekByte(kBiosDataSegment, kBdaVideoMode) == kMonochromeMode
                        ? kMonoTextSegment
                        : kColorTextSegment) {}

// ---- Adapter and blinking ----

bool TextUi::HasColorAdapter() {
  const uint16_t equipment = PcPeekWord(kBiosDataSegment, kBdaEquipment);
  return (equipment & kEquipmentVideoMask) != kEquipmentVideoMask;
}

bool TextUi::HasEgaOrBetter() {
  Regs regs{};
  regs.ax = kEgaInformation;
  regs.bx = kEgaInformationSubfunction;
  regs.cx = 0xFFFF;  // an EGA or VGA BIOS replaces it with its switch settings
  PcInterrupt(kVideoServices, regs);
  return regs.cx != 0xFFFF;
}

void TextUi::SetBlink(uint8_t on) {
  if (HasEgaOrBetter()) {
    Regs regs{};
    regs.ax = kSetBlinkFunction;
    regs.bx = on;
    PcInterrupt(kVideoServices, regs);
    return;
  }
  uint16_t port = kMdaModeControlPort;
  uint8_t value = kModeControl[kMdaModeControlEntry];
  if (HasColorAdapter()) {
    const uint8_t mode = PcPeekByte(kBiosDataSegment, kBdaVideoMode);
    if (mode > kHighestCgaTextMode) return;
    port = kCgaModeControlPort;
    value = kModeControl[mode];
  }
  if (on) value = uint8_t(value | kModeControlBlink);
  PcOutPort(port, value);  // the text mode's bits, bit 5 chosen by `on`
}

// ---- Cells ----

void TextUi::PutTextAt(uint16_t x, uint16_t y, TextView text, uint8_t attribute) {
  uint8_t left, top, right, bottom;
  PcGetWindow(left, top, right, bottom);
  const uint16_t column = uint16_t(x + left - 1);
  const uint16_t row = uint16_t(y + top - 1);
  const uint16_t columns = PcPeekWord(kBiosDataSegment, kBdaVideoColumns);
  uint16_t offset = uint16_t(((row - 1) * columns + (column - 1)) * 2);
  for (uint16_t i = 0; i < text.length; ++i, offset = uint16_t(offset + 2)) {
    PcPokeWord(videoSegment_, offset, MakeWord(attribute, uint8_t(text.chars[i])));
  }
}

void TextUi::PutCharAt(uint16_t x, uint16_t y, uint8_t character, uint8_t attribute) {
  const char c = char(character);
  PutTextAt(x, y, TextView{&c, 1}, attribute);
}

void TextUi::WriteAt(uint16_t x, uint16_t y, TextView text) {
  PcGotoXY(uint8_t(x), uint8_t(y));
  PcWrite(text);
}

void TextUi::WriteRepeated(uint8_t character, uint16_t count) {
  char run[80];
  memset(run, character, sizeof run);
  while (count > 0) {
    const uint16_t part = count < sizeof run ? count : uint16_t(sizeof run);
    PcWrite(TextView{run, part});
    count = uint16_t(count - part);
  }
}

void TextUi::FillAt(uint16_t x, uint16_t y, uint8_t character, uint16_t count, uint8_t attribute) {
  for (uint16_t i = 0; i < count; ++i) PutCharAt(uint16_t(x + i), y, character, attribute);
}

// ---- The screen stack ----

// Whole screens move as one block copy, as a string move would do it on the PC.
void TextUi::CopyScreenToStaging() {
  PcCopyFromFar(staging_, FarPtr{0, videoSegment_}, kScreenBytes);
}

void TextUi::CopyStagingToScreen() {
  PcCopyToFar(FarPtr{0, videoSegment_}, staging_, kScreenBytes);
}

void TextUi::PushScreen() {
  SavedScreen* entry = static_cast<SavedScreen*>(PcAllocate(sizeof(SavedScreen)));
  CopyScreenToStaging();
  memcpy(entry->cells, staging_, kScreenBytes);
  uint8_t left, top, right, bottom;
  PcGetWindow(left, top, right, bottom);
  entry->windowLeft = uint16_t(left - 1);
  entry->windowTop = uint16_t(top - 1);
  entry->windowRight = uint16_t(right - 1);
  entry->windowBottom = uint16_t(bottom - 1);
  entry->cursorColumn = PcWhereX();
  entry->cursorRow = PcWhereY();
  entry->attribute = PcTextAttribute();
  entry->below = top_;
  top_ = entry;
}

void TextUi::OpenWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  PushScreen();
  PcSetWindow(x1, y1, x2, y2);
}

void TextUi::PopScreen() {
  SavedScreen* entry = top_;
  if (entry == nullptr) return;
  memcpy(staging_, entry->cells, kScreenBytes);
  CopyStagingToScreen();
  PcSetWindow(uint8_t(entry->windowLeft + 1), uint8_t(entry->windowTop + 1),
              uint8_t(entry->windowRight + 1), uint8_t(entry->windowBottom + 1));
  PcGotoXY(uint8_t(entry->cursorColumn), uint8_t(entry->cursorRow));
  PcSetTextAttribute(entry->attribute);
  top_ = entry->below;
  PcRelease(entry, sizeof(SavedScreen));
}

// ---- Framed windows ----

void TextUi::OpenFramedWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const FrameSet& frame,
                              TextView title, uint8_t foreground, uint8_t background) {
  const uint16_t width = uint16_t(x2 - x1 + 1);
  const uint16_t height = uint16_t(y2 - y1 + 1);
  const uint16_t inner = uint16_t(width - 2);
  OpenWindow(x1, y1, x2, y2);
  const uint8_t attribute = Colours(foreground, background);
  PcSetTextAttribute(attribute);

  PcGotoXY(1, 1);
  WriteRepeated(frame.topLeft, 1);
  WriteRepeated(frame.horizontal, inner);
  PutCharAt(width, 1, frame.topRight, attribute);  // the cursor would wrap to row 2

  if (title.length > inner) title.length = inner;
  WriteAt(uint16_t(width / 2 + 1 - title.length / 2), 1, title);

  const char vertical = char(frame.vertical);
  for (uint16_t row = 2; row < height; ++row) {
    WriteAt(1, row, TextView{&vertical, 1});
    WriteAt(width, row, TextView{&vertical, 1});
  }

  PcGotoXY(1, uint8_t(height));
  WriteRepeated(frame.bottomLeft, 1);
  WriteRepeated(frame.horizontal, inner);
  PutCharAt(width, height, frame.bottomRight, attribute);  // the window would scroll

  for (uint16_t row = 2; row < height; ++row) {
    PcGotoXY(2, uint8_t(row));
    WriteRepeated(' ', inner);
  }
}

// ---- Word wrapping ----

void TextUi::WrapText(BoundedString<255>& text, uint16_t width) {
  BreakLines(text, width);
  WrapWords(text, width);
  MoveLeadingSpaces(text, width);
  FillLastRow(text, width);
}

void TextUi::PutWrappedText(const BoundedString<255>& text, uint16_t width, uint16_t firstRow) {
  const uint16_t rows = uint16_t(text.length / width);
  for (uint16_t row = 0; row < rows; ++row) {
    WriteAt(3, uint16_t(firstRow + row), TextView{text.cells + row * width, width});
  }
}

// ---- Buttons ----

void TextUi::WaitForNextTick() {
  const uint32_t start = TickCount();
  while (TickCount() == start) {
  }
}

// The text, a half-block shadow right after it and an upper-half-block shadow below it.
void TextUi::DrawButton(const Button& button, uint16_t row, uint8_t attribute, uint8_t shadow) {
  PutTextAt(button.column, row, button.text, attribute);
  PutCharAt(uint16_t(button.column + button.text.length), row, kLowerHalfBlock, shadow);
  FillAt(uint16_t(button.column + 1), uint16_t(row + 1), kUpperHalfBlock, button.text.length,
         shadow);
}

// The button sinks one column to the right, over its shadow.
void TextUi::PressButton(const Button& button, uint16_t row, uint8_t attribute, uint8_t shadow) {
  FillAt(uint16_t(button.column + 1), uint16_t(row + 1), ' ', button.text.length, shadow);
  PutCharAt(button.column, row, ' ', shadow);
  PutTextAt(uint16_t(button.column + 1), row, button.text, attribute);
}

// Draws `count` buttons and reads keys until Enter, which gives the selected button's number, or
// Esc, which gives 0; either way the selected button is pressed. With two, Left and Right move
// the selection.
uint16_t TextUi::ChooseButton(const Button* buttons, uint8_t count, uint16_t selected, uint16_t row,
                              uint8_t highlight, uint8_t plain, uint8_t shadow) {
  bool escaped = false;
  for (bool redraw = true;;) {
    for (uint8_t number = 1; redraw && number <= count; ++number) {
      DrawButton(buttons[number - 1], row, number == selected ? highlight : plain, shadow);
    }
    const uint16_t key = ReadKey();
    if (key == kKeyEsc) {
      escaped = true;
      break;
    }
    if (LowByte(key) == kCharEnter) break;
    const uint8_t scan = HighByte(key);
    redraw = count == 2 && (scan == kScanLeft || scan == kScanRight);
    if (redraw) selected = scan == kScanLeft ? 1 : 2;
  }
  // The selected button goes down whichever key ended the box; Esc still answers 0.
  PressButton(buttons[selected - 1], row, highlight, shadow);
  WaitForNextTick();
  return escaped ? 0 : selected;
}

// ---- Dialogs ----

uint16_t TextUi::ChoiceBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t foreground,
                           uint8_t background, TextView title, TextView text, uint8_t twoButtons,
                           TextView first, TextView second, uint16_t defaultButton) {
  const bool colour = videoSegment_ == kColorTextSegment;
  const uint8_t highlight = colour ? kColourHighlight : kColourPlain;
  const uint8_t plain = colour ? kColourPlain : kColourHighlight;
  const uint8_t shadow = Colours(0, background);  // black on the box colour

  const uint16_t textWidth = uint16_t(x2 - x1 - 3);
  BoundedString<255> wrapped;
  wrapped.Assign(text);
  WrapText(wrapped, textWidth);
  const uint16_t height = uint16_t(wrapped.length / textWidth + 6);
  OpenFramedWindow(x1, y1, x2, uint8_t(y1 + height - 1), kDoubleLineFrame, title, foreground,
                   background);
  PutWrappedText(wrapped, textWidth, 3);

  const uint16_t half = uint16_t((x2 - x1) / 2);
  const uint16_t row = uint16_t(height - 2);
  uint16_t result;
  if (twoButtons) {
    const uint16_t a = uint16_t(half - second.length - first.length / 2 + 1);
    const Button buttons[2] = {{a, first}, {uint16_t(a + first.length + 2), second}};
    result = ChooseButton(buttons, 2, defaultButton == 2 ? 2 : 1, row, highlight, plain, shadow);
  } else {
    const Button only{uint16_t(half - first.length / 2 + 1), first};
    ChooseButton(&only, 1, 1, row, highlight, plain, shadow);
    result = 0;
  }
  PopScreen();
  return result;
}

// Letters, digits and spaces up to the maximum length are typed into the field at (column,
// row); Backspace takes the last one back. True for Enter, false for Esc.
bool TextUi::EditField(BoundedString<255>& text, uint16_t column, uint16_t row,
                       uint8_t maximumLength) {
  text.Clear();
  PcSetTextAttribute(kFieldAttribute);
  for (;;) {
    const uint16_t key = ReadKey();
    const uint8_t character = LowByte(key);
    if (key == kKeyEsc) return false;
    if (character == kCharEnter) return true;
    if (key == kKeyBackspace) {
      if (text.Empty()) continue;
      text.length = uint8_t(text.length - 1);
      PutCharAt(uint16_t(column + text.length), row, ' ', kFieldAttribute);
      PcGotoXY(uint8_t(column + text.length), uint8_t(row));
    } else if (IsFieldCharacter(character) && text.length < maximumLength) {
      text.Append(char(character));
      WriteAt(uint16_t(column + text.length - 1), row, TextView{text.cells + text.length - 1, 1});
    }
  }
}

void TextUi::InputBox(BoundedString<255>& text, uint8_t x1, uint8_t y1, uint8_t x2,
                      uint8_t foreground, uint8_t background, TextView title, TextView prompt,
                      uint8_t maximumLength) {
  const uint16_t promptWidth = uint16_t(x2 - x1 - 3);
  BoundedString<255> wrapped;
  wrapped.Assign(prompt);
  WrapText(wrapped, promptWidth);
  const uint16_t height = uint16_t(wrapped.length / promptWidth + 8);
  OpenFramedWindow(x1, y1, x2, uint8_t(y1 + height - 1), kDoubleLineFrame, title, foreground,
                   background);
  PutWrappedText(wrapped, promptWidth, 3);

  const uint16_t centre = uint16_t((x2 - x1 + 1) / 2);
  const uint16_t buttonRow = uint16_t(height - 2);
  const uint8_t shadow = Colours(kDarkGrey, background);
  const TextView ok{kOkButton, kOkButtonLength};
  PutTextAt(uint16_t(centre - 2), buttonRow, ok, kOkAttribute);
  PutCharAt(uint16_t(centre + 2), buttonRow, kLowerHalfBlock, shadow);
  FillAt(uint16_t(centre - 1), uint16_t(buttonRow + 1), kUpperHalfBlock, kOkButtonLength, shadow);

  const uint16_t fieldColumn = uint16_t(centre - maximumLength / 2 + 1);
  const uint16_t fieldRow = uint16_t(height - 4);
  FillAt(fieldColumn, fieldRow, ' ', maximumLength, kFieldAttribute);
  PcGotoXY(uint8_t(fieldColumn), uint8_t(fieldRow));
  SetBlink(1);

  if (EditField(text, fieldColumn, fieldRow, maximumLength)) {
    FillAt(uint16_t(centre - 2), buttonRow, ' ', kOkButtonLength + 1, Colours(0, background));
    PutTextAt(uint16_t(centre - 1), uint16_t(buttonRow + 1), ok, kOkAttribute);
    WaitForNextTick();
  } else {
    text.Clear();
  }
  SetBlink(0);
  PopScreen();
}

uint8_t TextUi::MenuBox(uint8_t foreground, uint8_t background, uint8_t selectedForeground,
                        uint8_t selectedBackground, const FrameSet& frame, TextView title,
                        const MenuItem* items, uint8_t count, uint8_t firstSelection) {
  if (count > kMenuRowLimit) count = kMenuRowLimit;
  uint8_t longest = 0;
  for (uint8_t i = 0; i < count; ++i) {
    if (items[i].length > longest) longest = items[i].length;
  }
  const uint8_t left = uint8_t(kScreenCentreColumn - longest / 2);
  const uint8_t top = uint8_t(kScreenCentreRow - count / 2);
  OpenFramedWindow(left, top, uint8_t(left + longest + 1), uint8_t(top + count + 1), frame, title,
                   foreground, background);

  const uint8_t plain = Colours(foreground, background);
  const uint8_t selected = Colours(selectedForeground, selectedBackground);
  for (uint8_t number = 1; number <= count; ++number) {
    PutTextAt(2, uint16_t(number + 1), items[number - 1].View(), plain);
  }
  SetBlink(0);

  uint8_t current = firstSelection >= 1 && firstSelection <= count ? firstSelection : 1;
  PutTextAt(2, uint16_t(current + 1), items[current - 1].View(), selected);
  for (;;) {
    const uint16_t key = ReadKey();
    if (key == kKeyEsc) current = 0;
    if (key == kKeyEsc || LowByte(key) == kCharEnter) break;
    const uint8_t scan = HighByte(key);
    uint8_t next = current;
    if ((scan == kScanUp || scan == kScanHome) && current > 1) next = uint8_t(current - 1);
    if ((scan == kScanDown || scan == kScanEnd) && current < count) next = uint8_t(current + 1);
    if (next == current) continue;
    PutTextAt(2, uint16_t(current + 1), items[current - 1].View(), plain);
    PutTextAt(2, uint16_t(next + 1), items[next - 1].View(), selected);
    current = next;
  }
  PopScreen();
  return current;
}
