// The text panels, the mixer view's input and the way back to the normal view.
#include "zortsr/panels.h"

#include <cstring>  // memcpy, memset

#include "common/keyboard.h"  // PushKey
#include "zortsr/keypad.h"    // keypad keys and the keystrokes typed for the player

namespace {

constexpr char kLineFeed = 0x0A;
constexpr char kCarriageReturn = 0x0D;
constexpr char kSpace = ' ';

// The cursor marker points right; the Exit marker is the word between two triangles.
constexpr uint8_t kCursorMarker = kGlyphRightTriangle;
constexpr char kExitMarker[] = {char(kGlyphLeftTriangle), 'E', 'x', 'i', 't',
                                char(kGlyphRightTriangle)};
constexpr char kPlainExit[] = " Exit ";  // written over the marker when the panel is left by it
constexpr uint8_t kExitLength = 6;

// The player shows "1" here while its analyser runs; the letter a switches it.
constexpr uint8_t kAnalyserIndicatorRow = 2;
constexpr uint8_t kAnalyserIndicatorColumn = 3;

struct PanelMessages {
  const char* lyrics;
  const char* description;
};
// The 20-column texts are spaced so that, in rows of 19, "Available" starts the second row.
constexpr uint8_t kSpacedMessageWidth = 20;
constexpr PanelMessages kNarrowMessages = {"Lyr. Not Avail.", "Desc. Not Avail."};
constexpr PanelMessages kSpacedMessages = {" Lyrics Not           Available",
                                           "Description Not    Available"};
constexpr PanelMessages kWideMessages = {" Lyrics Not Available", " Description Not Available"};

const char* const kLyricsExtension = ".lyr";
const char* const kDescriptionFile = "disc.nfo";
const char* const kDiscInformationFile = "discinfo.txt";

// The mixer view: each input (new press) or key types one key of the player's mixer.
struct MixerKey {
  GamepadInput input;
  uint16_t key;
  uint16_t typed;
};
constexpr MixerKey kMixerKeys[] = {
    {GamepadInput::kUp, kKeypadPlus, 0x342E},        // "."
    {GamepadInput::kDown, kKeypadMinus, 0x332C},     // ","
    {GamepadInput::kLeft, kKeypad1, 0x1A5B},         // "["
    {GamepadInput::kRight, kKeypad3, 0x1B5D},        // "]"
    {GamepadInput::kPrevDir, kKeypadSlash, 0x273A},  // ":"
    {GamepadInput::kNextDir, kKeypadStar, 0x2822},   // double quote
    {GamepadInput::kPrevDisc, kKeypad7, 0x1A7B},     // "{"
    {GamepadInput::kNextDisc, kKeypad9, 0x1B7D},     // "}"
    {GamepadInput::kPrevTrack, kKeypad4, 0x333C},    // "<"
    {GamepadInput::kNextTrack, kKeypad6, 0x343E},    // ">"
    {GamepadInput::kPlay, kKeypad2, 0x273B},         // ";"
    {GamepadInput::kStop, kKeypad8, 0x2827},         // apostrophe
};

bool OneOf(uint16_t key, uint16_t a, uint16_t b, uint16_t c) {
  return key == a || key == b || key == c;
}

void FillWithSpaces(SlotText& text) {
  while (text.Append(kSpace)) {
  }
}

}  // namespace

// ---- Opening and loading ----

void Panels::OpenPanel(PanelKind kind) {
  PanelCursorLine = 1;
  PanelCursorRow = 1;
  PanelRedraw = 1;
  PanelLength = 0;
  SetPanelMessage(kind);
  const bool lyrics = kind == PanelKind::kLyrics;
  if (lyrics) {
    PanelFileName.Assign(screen_.TrackNumber.View());
    PanelFileName.Append(View(kLyricsExtension));
  } else {
    PanelFileName.Assign(kDescriptionFile);
  }
  ClearLcd();
  task_.DisplayMode = lyrics ? kLyricsPanel : kDescriptionPanel;
  if (screen_.SpectrumLevels[0] > 0) PushKey(kKeyLetterA);
  LoadPanelText(!lyrics);
}

void Panels::SetPanelMessage(PanelKind kind) {
  const uint8_t width = config_.lcd.LcdWidth;
  const PanelMessages& messages = width < kSpacedMessageWidth    ? kNarrowMessages
                                  : width == kSpacedMessageWidth ? kSpacedMessages
                                                                 : kWideMessages;
  PanelMessage.Assign(kind == PanelKind::kLyrics ? messages.lyrics : messages.description);
}

PanelPath Panels::FileInMediaDirectory(TextView name) const {
  PanelPath path{};
  path.Assign(screen_.MediaDirectory.View());
  path.Append('\\');
  path.Append(name);
  return path;
}

// On an LCD too narrow for a row of text the panel stays empty (it shows nothing but can be
// left as usual).
void Panels::LoadPanelText(bool reflow) {
  screen_.ReadMediaDirectory();  // fills it only while it is empty
  if (PanelLayoutUsable()) {
    // The file is opened once; only when that fails is it asked whether it is there at all.
    const PanelPath path = FileInMediaDirectory(PanelFileName.View());
    TextFile file;
    if (file.TextOpen(path.View())) {
      ReadPanelFile(file, reflow);
      file.TextClose();
    } else if (!FileExists(path.View())) {
      memcpy(PanelText, PanelMessage.cells, PanelMessage.length);
      PanelLength = PanelMessage.length;
    }
  }
  const uint8_t rows = PanelRowCount();
  const uint8_t height = config_.lcd.LcdHeight;
  PanelBottomLine = rows < height ? rows : height;
  PanelExitShown = rows < height ? 1 : 0;
}

uint8_t Panels::PanelRowCount() const {
  if (!PanelLayoutUsable()) return 0;
  const uint8_t width = PanelRowWidth();
  const uint16_t rows = uint16_t((PanelLength + width - 1) / width);
  return rows < kLastReachableRow ? uint8_t(rows) : kLastReachableRow;
}

// A file that exists but does not open, or whose reading fails part way, shows the text read
// before the failure: the reader reports a failure as the end of the file. Each character goes
// first into the cell after the text, which the length just compared with the capacity says is
// there, and the rules find it there.
void Panels::ReadPanelFile(TextFile& file, bool reflow) {
  Layout layout{0, PanelRowWidth(), reflow, false, false};
  char c;
  uint16_t length;
  while ((length = PanelLength) < kPanelCapacity && file.TextReadChar(c)) {
    PanelText[length] = c;
    LayOutCharacter(file, c, layout);
  }
}

// The rules that act on the character in the cell after the text. No rule writes a cell beyond
// the last: what would land there is dropped. A character above the space meets no rule but
// those of a row's first two cells, and one comparison tells it.
void Panels::LayOutCharacter(TextFile& file, char c, Layout& layout) {
  uint16_t& n = layout.n;
  n = uint16_t(PanelLength + 1);
  if (uint8_t(c) > uint8_t(kSpace)) {
    layout.blank = false;
  } else {
    LayOutControlOrSpace(file, c, layout);
  }
  // Only a row's first cell (where a word may move to the next row) and its second (where a
  // space before it gives way) have rules of their own; a word that moved ends elsewhere.
  const uint16_t column = uint16_t(n % layout.width);
  if (uint16_t(column - 1) < 2) {  // column 1 or 2, with one comparison for the other cells
    if (column == 1) {
      WrapWord(layout);
    } else {
      DropLeadingSpace(layout);
    }
  }
  PanelLength = n;
}

// Carriage returns are dropped (a last one stays), a line feed ends its line, and a space lets
// a line end again where the row ends.
void Panels::LayOutControlOrSpace(TextFile& file, char c, Layout& layout) {
  char next;
  while (c == kCarriageReturn && file.TextReadChar(next)) c = next;
  Cell(layout.n) = c;
  if (c == kLineFeed) {
    if (!layout.reflow || ReflowLineFeed(layout)) {
      EndLine(layout);
    } else {
      layout.wrapped = false;  // the line feed became a space
    }
  } else {
    layout.blank = false;
    if (c == kSpace) layout.wrapped = false;
  }
}

// After the first row a single line break becomes a space; the next one in a row (an empty
// line) adds a row of spaces before its line end. True when a line feed still ends the line at
// cell n; otherwise cell n is a space.
bool Panels::ReflowLineFeed(Layout& layout) {
  if (layout.n <= config_.lcd.LcdWidth) {
    layout.blank = false;
    return true;
  }
  if (!layout.blank) {
    Cell(layout.n) = kSpace;
    layout.blank = true;
    return false;
  }
  const uint16_t lineEnd = uint16_t(layout.n + layout.width);
  PutSpaces(layout.n, layout.width);
  if (lineEnd > kPanelCapacity) {
    layout.n = kPanelCapacity;
    return false;
  }
  layout.n = lineEnd;
  Cell(lineEnd) = kLineFeed;
  return true;
}

// A line feed fills the rest of its row with spaces. At the first cell of a row it is dropped
// when the line before filled its row exactly (no empty row after it); otherwise it leaves an
// empty row. A line that ends with a space lets the next one end again where its row ends.
void Panels::EndLine(Layout& layout) {
  const uint8_t width = layout.width;
  uint16_t& n = layout.n;
  uint16_t column = uint16_t(n % width);
  if (column == 1) {
    if (!layout.wrapped && !SpaceBefore(n)) {
      layout.wrapped = true;
      --n;
      return;
    }
    Cell(n) = kSpace;
    ++n;         // may pass the last cell by one; nothing is written there
    column = 2;  // in rows of two cells the last, where the row ends just the same
  }
  // The spaces end with the row that holds cell n (a last cell is column 0), and never fill the
  // last cell of the text.
  const uint16_t nextRow = uint16_t(n + (column == 0 ? 1 : width - column + 1));
  const uint16_t stop = nextRow < kPanelCapacity ? nextRow : kPanelCapacity;
  if (n < stop) {
    PutSpaces(n, uint16_t(stop - n));
    n = uint16_t(stop - 1);
    layout.wrapped = false;
    return;
  }
  --n;
  if (Cell(n) == kSpace) layout.wrapped = false;
}

// At a row's first cell: a word that runs over the row end moves whole to the next row when the
// row it started in holds a space to break at; the search goes back no further than that row's
// second cell.
void Panels::WrapWord(Layout& layout) {
  const uint16_t n = layout.n;
  const uint8_t width = layout.width;
  if (n <= 1 || Cell(n) == kSpace || layout.wrapped || Cell(uint16_t(n - 1)) == kSpace) return;
  const char* const secondCell = &Cell(uint16_t(n - width + 1));
  const char* p = &Cell(uint16_t(n - 1));
  while (*p != kSpace && p != secondCell) --p;
  if (*p == kSpace) MoveWordToRowStart(layout, uint16_t(p - PanelText + 2));
}

// Moves the cells from `from` to n - 1 to the start of the next row, blanking where they were,
// and puts the character of cell n after them.
void Panels::MoveWordToRowStart(Layout& layout, uint16_t from) {
  const uint16_t n = layout.n;
  const uint16_t count = uint16_t(n - from);
  const char overrun = Cell(n);
  const uint16_t room = uint16_t(kPanelCapacity - n + 1);
  memcpy(&Cell(n), &Cell(from), count < room ? count : room);
  PutSpaces(from, count);
  const uint16_t end = uint16_t(n + count);
  if (end <= kPanelCapacity) Cell(end) = overrun;
  layout.n = end <= kPanelCapacity ? end : kPanelCapacity;
}

// At a row's second cell: a space in the first cell gives way to the character after it.
void Panels::DropLeadingSpace(Layout& layout) {
  uint16_t& n = layout.n;
  if (Cell(uint16_t(n - 1)) != kSpace) return;
  Cell(uint16_t(n - 1)) = Cell(n);
  --n;
}

// Cells `from` to `from` + `count` - 1 as far as the last one; `from` is a cell.
void Panels::PutSpaces(uint16_t from, uint16_t count) {
  const uint16_t room = uint16_t(kPanelCapacity - from + 1);
  memset(&Cell(from), kSpace, count < room ? count : room);
}

// ---- Drawing ----

void Panels::DrawPanel() {
  if (!config_.LcdConfigured) return;
  if (PanelRedraw && PanelLayoutUsable()) {
    if (PanelExitShown) {
      DrawExitView();
    } else {
      DrawScrollingView();
    }
  }
  PanelRedraw = 0;
}

// Text rows PanelBottomLine - H + 1 to PanelBottomLine, the cursor marker on its row.
void Panels::DrawScrollingView() {
  const uint8_t height = config_.lcd.LcdHeight;
  const uint8_t width = PanelRowWidth();
  const int32_t top = int32_t(PanelBottomLine) - height;  // text rows above the LCD
  for (uint16_t row = 1; row <= height; ++row) {
    const uint8_t marker = row == PanelCursorRow ? kCursorMarker : uint8_t(kSpace);
    SendPanelRow(uint8_t(row), marker, int32_t(width) * (top + row - 1) + 1);
  }
}

// The H - 1 rows ending with PanelBottomLine (or the text from its start when it has fewer
// rows than the LCD), then the Exit marker centred on the last row.
void Panels::DrawExitView() {
  const uint8_t height = config_.lcd.LcdHeight;
  const uint8_t width = PanelRowWidth();
  const int32_t top = height > PanelRowCount() ? 0 : int32_t(PanelBottomLine) - height + 1;
  lcd_.LcdClear();
  for (uint16_t row = 1; row < height; ++row) {
    SendPanelRow(uint8_t(row), kSpace, int32_t(width) * (top + row - 1) + 1);
  }
  lcd_.LcdGoto(ExitMarkerColumn(), height);
  lcd_.LcdSendText(TextView{kExitMarker, kExitLength});
}

// The marker cell, then the row's cells from `first` that lie in the text; the cells beyond
// the text are not written.
void Panels::SendPanelRow(uint8_t row, uint8_t marker, int32_t first) {
  lcd_.LcdGoto(1, row);
  lcd_.LcdSendByte(marker);
  const int32_t last = first + PanelRowWidth() - 1;
  if (first < 1 || first > PanelLength) return;
  const int32_t end = last < PanelLength ? last : PanelLength;
  lcd_.LcdSendText(TextView{&PanelText[first - 1], uint16_t(end - first + 1)});
}

// Centred on narrow LCDs as far as the display allows.
uint8_t Panels::ExitMarkerColumn() const {
  const int16_t column = int16_t(config_.lcd.LcdWidth / 2 - 2);
  return column < 1 ? 1 : uint8_t(column);
}

// ---- Panel input ----

bool Panels::PanelUp() const {
  return gamepad_.PadNewPress(GamepadInput::kUp) ||
         OneOf(task_.CapturedKey, kKeypadMinus, kKeypad4, kKeypad8);
}

bool Panels::PanelDown() const {
  return gamepad_.PadNewPress(GamepadInput::kDown) ||
         OneOf(task_.CapturedKey, kKeypadPlus, kKeypad6, kKeypad2);
}

bool Panels::PanelLeave() const {
  return gamepad_.PadActive(GamepadInput::kPlay) || gamepad_.PadActive(GamepadInput::kStop) ||
         task_.CapturedKey == kKeypadEnter || task_.CapturedKey == kKeypad5;
}

void Panels::PanelInput() {
  if (PanelExitShown) {
    ExitViewInput();
  } else {
    ScrollingViewInput();
  }
}

// Left and Right keep stepping through the track as in the normal view, on every call while
// the direction is held.
void Panels::ScrollingViewInput() {
  const uint16_t key = task_.CapturedKey;
  if (gamepad_.PadActive(GamepadInput::kLeft) || key == kKeypad1) PushKey(kKeyCtrlLeft);
  if (gamepad_.PadActive(GamepadInput::kRight) || key == kKeypad3) PushKey(kKeyGrayRight);
  if (config_.LcdConfigured) {
    if (PanelUp()) CursorUp();
    if (PanelDown()) CursorDown();
  }
  if (PanelLeave()) LeavePanel();
}

void Panels::ExitViewInput() {
  if (!config_.LcdConfigured) {
    LeavePanel();
    return;
  }
  if (PanelUp()) {
    if (config_.lcd.LcdHeight <= PanelRowCount()) PanelExitShown = 0;  // cursor on last row
    PanelRedraw = 1;
  }
  if (PanelLeave()) {
    PanelExitShown = 0;
    if (PanelLayoutUsable()) {
      lcd_.LcdGoto(ExitMarkerColumn(), config_.lcd.LcdHeight);
      lcd_.LcdSendText(TextView{kPlainExit, kExitLength});
    }
    LeavePanel();
  }
}

// On the top row the text scrolls back; below it the marker moves up.
void Panels::CursorUp() {
  if (PanelCursorRow == 1) {
    if (PanelCursorLine > 1) {
      --PanelBottomLine;
      --PanelCursorLine;
      PanelRedraw = 1;
    }
  } else if (PanelCursorRow > 1) {
    --PanelCursorLine;
    MoveCursorMarker(uint8_t(PanelCursorRow - 1));
  }
}

// On the bottom row the text scrolls on, and past its last complete row the exit view opens;
// above it the marker moves down.
void Panels::CursorDown() {
  const uint8_t height = config_.lcd.LcdHeight;
  const uint8_t rows = PanelRowCount();
  if (PanelCursorRow == height) {
    if (PanelCursorLine < rows && height < rows) {
      ++PanelBottomLine;
      ++PanelCursorLine;
      PanelRedraw = 1;
    } else if (PanelCursorLine == rows) {
      PanelRedraw = 1;
      PanelExitShown = 1;
    }
  } else if (PanelCursorRow < height && height <= rows) {
    ++PanelCursorLine;
    MoveCursorMarker(uint8_t(PanelCursorRow + 1));
  }
}

void Panels::MoveCursorMarker(uint8_t toRow) {
  lcd_.LcdGoto(1, PanelCursorRow);
  lcd_.LcdSendByte(kSpace);
  PanelCursorRow = toRow;
  lcd_.LcdGoto(1, PanelCursorRow);
  lcd_.LcdSendByte(kCursorMarker);
}

// The analyser that opening a panel switched off is switched on again.
void Panels::LeavePanel() {
  LeaveView();
  if (PlayerScreenCharacter(kAnalyserIndicatorRow, kAnalyserIndicatorColumn) == '1') {
    PushKey(kKeyLetterA);
  }
}

// ---- The mixer view ----

// The mixer renderer finds every value changed and draws them all.
void Panels::EnterMixerView() {
  ClearLcd();
  for (MixerText& text : screen_.MixerTexts) text.Clear();
  task_.DisplayMode = kMixerView;
}

// Every row acts once per press, Left and Right included.
void Panels::MixerInput() {
  const uint16_t key = task_.CapturedKey;
  for (const MixerKey& row : kMixerKeys) {
    if (gamepad_.PadNewPress(row.input) || key == row.key) PushKey(row.typed);
  }
  if (gamepad_.PadNewPress(GamepadInput::kSelect) || key == kKeypadEnter) LeaveView();
}

// ---- Back to the normal view ----

// The track, title, time and bit rate are emptied so that the normal view draws them again.
void Panels::LeaveView() {
  screen_.ForgetTrack();
  ClearLcd();
  DiscInformation();
  task_.DisplayMode = kNormalView;
}

// With a band or album known, their lines are drawn again by the next display phase. Without
// either, discinfo.txt supplies them, written at once; the slots are emptied again afterwards,
// keeping their cells, so the normal view goes on showing them until the player has a band.
void Panels::DiscInformation() {
  if (!screen_.BandText.Empty() || !screen_.AlbumText.Empty()) {
    // The band and album lines must come back on the cleared LCD. Emptying only the previous
    // copies would not do it: the next reading saves the current text as the previous one first,
    // finds the same band and sees no change. Emptied slots (their cells keep the text) differ
    // from whatever the next reading finds, or are resent as they stand.
    screen_.ForgetBandAndAlbum();
    return;
  }
  screen_.ReadMediaDirectory();
  const PanelPath path = FileInMediaDirectory(View(kDiscInformationFile));
  if (!FileExists(path.View())) return;
  ReadDiscInformation(path.View());
  if (config_.LcdConfigured) ShowDiscInformation();
  screen_.ForgetBandAndAlbum();
}

// A file that exists but cannot be opened or read to its end gives what was read of it.
void Panels::ReadDiscInformation(TextView path) {
  TextFile file;
  TextFile::Line line;
  file.TextOpen(path);
  file.TextReadLine(line);
  screen_.BandText.Assign(line.View());
  file.TextReadLine(line);
  screen_.AlbumText.Assign(line.View());
  file.TextClose();
  FillWithSpaces(screen_.BandText);
  FillWithSpaces(screen_.AlbumText);
}

// Only the first four rows have a line mode.
void Panels::ShowDiscInformation() {
  const uint8_t height = config_.lcd.LcdHeight;
  const uint8_t rows = height < kLcdLineCount ? height : kLcdLineCount;
  for (uint8_t row = 1; row <= rows; ++row) {
    const LineMode mode = config_.lcd.LineModes[row - 1];
    if (mode != LineMode::kBand && mode != LineMode::kAlbum) continue;
    lcd_.LcdGoto(1, row);
    SendSlotCells(mode == LineMode::kBand ? screen_.BandText : screen_.AlbumText);
  }
}

// Cells 1 to LcdWidth of a slot, never more than it has.
void Panels::SendSlotCells(const SlotText& slot) {
  const uint8_t width = config_.lcd.LcdWidth;
  lcd_.LcdSendText(TextView{slot.cells, width < slot.kCapacity ? width : slot.kCapacity});
}

// Nothing is sent to port 1 without a configured LCD.
void Panels::ClearLcd() {
  if (config_.LcdConfigured) lcd_.LcdClear();
}
