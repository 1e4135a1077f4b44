// Drawing on the host terminal with ncurses, and reading its keys.
#include "tools/terminal_screen.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <stdexcept>

#include "pc/bios_data.h"
#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "tools/cp437.h"
#include "tools/glyph_art.h"

namespace zorpc {

namespace {

// Draws the PC's text screen and a panel of its devices with ncurses, and collects waiting keys.
// The constructor sets up the terminal and the destructor restores it, so everything else has to
// happen between the two. Draw chooses a layout from the terminal's present size, fits the scroll
// position to it, composes the picture anew and shows it with one refresh. The scroll position and
// the colour pairs already made carry over from frame to frame.
constexpr int kEsc = 27;
// How long ncurses waits after Esc for the rest of a sequence. A long wait would delay a lone Esc
// noticeably.
constexpr int kEscDelayMs = 25;
constexpr int kPanelGap = 1;
constexpr int kPanelWidth = 48;  // the eight glyph pictures, six columns each
// Title, two rows of buttons, the stick and a blank row. DrawGamepad must stay within it.
constexpr int kGamepadRows = 5;
// One title row, two of frame, one of numbers, four of pictures and one blank make 9, so a 4-row
// LCD takes 13. DrawLcd and DrawPanel must advance by the same amount.
constexpr int kLcdExtraRows = 9;  // title, frame, glyph numbers and pictures, a blank row
// A real-mode segment counts units of 16 bytes.
constexpr uint32_t kBdaBase = uint32_t(kBiosDataSegment) * 16;
constexpr uint32_t kCursorPosition = kBdaBase + 0x50;  // page 0: column low, row high
constexpr uint32_t kCursorShape = kBdaBase + 0x60;
constexpr uint16_t kCursorHidden = 0x2000;  // start line bit 5: no cursor

// The PC's colour numbers (blue 1, green 2, red 4) as the terminal's (red 1, green 2, blue 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// In order of button index, which is also the order of Alt+1 to Alt+0.
const char* const kButtonNames[dev::kPadButtonCount] = {
    "PrevTrack", "NextTrack", "Stop",    "Play",   "PrevDisc",
    "NextDisc",  "PrevDir",   "NextDir", "Select", "Start"};

void UseUtf8() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void Put(int y, int x, const std::string& utf8, attr_t attributes = A_NORMAL) {
  attron(attributes);
  mvaddstr(y, x, utf8.c_str());
  attroff(attributes);
}

}  // namespace

TerminalScreen::TerminalScreen() {
  // Tested before curses starts, so the exception leaves the terminal untouched.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("interactive mode needs a terminal; give a script with --script");
  }
  // The locale must be set before initscr for ncurses to handle wide characters.
  UseUtf8();
  set_escdelay(kEscDelayMs);
  initscr();
  // Raw mode delivers Ctrl+C, Ctrl+Z and the like as characters instead of signals, so they can go
  // to the PC.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // Makes get_wch return ERR when no key waits, which is what ends the loop in ReadKeys.
  nodelay(stdscr, TRUE);
  for (size_t i = 0; i < KeypadSequences().size(); ++i) {
    define_key(KeypadSequences()[i].sequence, FirstKeypadCode() + int(i));
  }
  if (has_colors()) {
    start_color();
    // Sixteen by sixteen colours use pairs 1 to 256, as pair 0 is reserved, so 257 pairs are
    // needed.
    sixteenColours_ = COLORS >= 16 && COLOR_PAIRS > 256;
    // Stays empty on a terminal without colours, and PairFor takes that as its sign to return 0.
    pairReady_.assign(size_t(COLOR_PAIRS), false);
  }
}

TerminalScreen::~TerminalScreen() {
  endwin();
}

std::vector<TerminalKey> TerminalScreen::ReadKeys() {
  std::vector<TerminalKey> keys;
  wint_t c = 0;
  for (int got = get_wch(&c); got != ERR; got = get_wch(&c)) {
    if (got == KEY_CODE_YES) {
      // A resize is no key press. The next Draw reads the new LINES and COLS anyway.
      if (c != KEY_RESIZE) keys.push_back({true, int(c), false});
      continue;
    }
    if (c != kEsc) {
      keys.push_back({false, int(c), false});
      continue;
    }
    wint_t next = 0;
    // Sequences ncurses knows arrive as key codes, so an Esc seen here is either alone or followed
    // by something else already waiting.
    const int after = get_wch(&next);
    if (after == OK) {
      keys.push_back({false, int(next), true});  // Esc and a character at once: Alt
    } else {
      // With no plain character behind it, Esc counts as a key of its own, and a key code that
      // followed is kept after it, without Alt.
      keys.push_back({false, kEsc, false});
      if (after == KEY_CODE_YES && next != KEY_RESIZE) keys.push_back({true, int(next), false});
    }
  }
  return keys;
}

// Tries the panel beside the PC screen, then below it, then leaves it out. An 80x25 screen needs
// 80 + 1 + 48 = 129 columns for the first; with a 20x4 LCD, no gamepad and three help lines, the
// second needs 25 + 13 + 3 = 41 rows.
TerminalScreen::Layout TerminalScreen::LayOut(int pcRows, int pcColumns,
                                              const PanelView& panel) const {
  const int lcdRows = panel.lcd != nullptr ? panel.lcd->Height() + kLcdExtraRows : 0;
  const int panelRows =
      lcdRows + (panel.pad != nullptr ? kGamepadRows : 0) + int(RunnerKeysHelp().size());
  const int panelWidth = std::max(kPanelWidth, panel.lcd != nullptr ? panel.lcd->Width() + 2 : 0);
  if (COLS >= pcColumns + kPanelGap + panelWidth) {
    return {std::min(pcRows, LINES), 0, pcColumns + kPanelGap, true};
  }
  if (LINES >= pcRows + panelRows) return {pcRows, pcRows, 0, true};
  return {std::min(pcRows, LINES), 0, 0, false};
}

void TerminalScreen::Draw(sim::Machine& pc, const PanelView& panel) {
  const int pcRows = pc.Console().Rows();
  // A position from a screen of another height would show an arbitrary part of the new one.
  if (pcRows != pcRowsShown_) scroll_ = 0;
  pcRowsShown_ = pcRows;
  const Layout layout = LayOut(pcRows, pc.Console().Columns(), panel);
  // Corrects scrolling past either end and changes of terminal size. With 50 PC rows and 40
  // visible, the range is 0 to 10. The upper limit is never negative, as LayOut shows at most
  // pcRows rows.
  scroll_ = std::clamp(scroll_, 0, pcRows - layout.visibleRows);
  erase();
  DrawPcScreen(pc, layout.visibleRows);
  if (layout.panelShown) DrawPanel(panel, layout.panelTop, layout.panelLeft, RunnerKeysHelp());
  // Comes last because drawing moves the curses cursor, and refresh leaves the terminal's cursor
  // where it last stood.
  PlaceCursor(pc, layout.visibleRows);
  refresh();
}

void TerminalScreen::DrawDevices(const PanelView& panel, const std::vector<std::string>& notes) {
  erase();
  DrawPanel(panel, 0, 0, notes);
  curs_set(0);
  refresh();
}

void TerminalScreen::DrawPcScreen(sim::Machine& pc, int visibleRows) {
  const sim::Console& console = pc.Console();
  const bool blink = pc.Bios().BlinkEnabled();
  for (int y = 0; y < visibleRows; ++y) {
    // The console counts rows and columns from 1: with scroll 10, the top line shows row 11.
    const uint8_t row = uint8_t(y + scroll_ + 1);
    for (int x = 0; x < console.Columns() && x < COLS; ++x) {
      const uint8_t column = uint8_t(x + 1);
      DrawCell(y, x, console.CharAt(column, row), console.AttributeAt(column, row), blink);
    }
  }
}

// Bits 0-3 the foreground; bits 4-6 the background and bit 7 either blinking or a bright
// background, as the blink setting of the video adapter says.
void TerminalScreen::DrawCell(int y, int x, uint8_t character, uint8_t attribute, bool blink) {
  const int foreground = attribute & 0x0F;
  // Attribute 9Eh is foreground 14 either way; with blinking on, the background is 1 and the cell
  // blinks, with it off the background is 9.
  const int background = blink ? (attribute >> 4) & 0x07 : attribute >> 4;
  attr_t attributes = A_NORMAL;
  if (blink && (attribute & 0x80) != 0) attributes |= A_BLINK;
  if (!sixteenColours_ && (foreground & 0x08) != 0) attributes |= A_BOLD;
  const wchar_t text[2] = {wchar_t(Cp437ToUnicode(character)), 0};
  cchar_t cell;
  setcchar(&cell, text, attributes, short(PairFor(foreground, background)), nullptr);
  mvadd_wch(y, x, &cell);
}

// Colour pairs are made as they are first needed. With eight colours a bright foreground is
// shown bold and a bright background as its dark one.
int TerminalScreen::PairFor(int foreground, int background) {
  if (pairReady_.empty()) return 0;
  const int colours = sixteenColours_ ? 16 : 8;
  const int fg = foreground % colours, bg = background % colours;
  // Pair 0 is the terminal's own and can't be redefined, hence the 1. Foreground 14 on background
  // 1 gives 31 with sixteen colours and, reduced to 6 on 1, 15 with eight.
  const int pair = 1 + bg * colours + fg;
  // Falls back to the default colours. With 64 pairs and eight colours this concerns only white on
  // white, number 64.
  if (pair >= int(pairReady_.size())) return 0;
  if (!pairReady_[size_t(pair)]) {
    // The table converts the three colour bits and the brightness bit is added back: PC 12, bright
    // red, becomes 1 + 8 = 9.
    const short fgColour = short(kCursesColour[fg & 7] + (fg & 8));
    const short bgColour = short(kCursesColour[bg & 7] + (bg & 8));
    init_pair(short(pair), fgColour, bgColour);
    pairReady_[size_t(pair)] = true;
  }
  return pair;
}

void TerminalScreen::DrawPanel(const PanelView& panel, int top, int left,
                               const std::vector<std::string>& notes) {
  int y = top;
  if (panel.lcd != nullptr) y = DrawLcd(*panel.lcd, panel.lcdPort, y, left) + 1;
  if (panel.pad != nullptr) {
    DrawGamepad(panel, y, left);
    y += kGamepadRows;
  }
  for (const std::string& line : notes) Put(y++, left, line);
}

// The grid in a frame, then the eight glyphs as pictures; returns the row after them.
int TerminalScreen::DrawLcd(const dev::SerialLcd& lcd, int port, int top, int left) {
  Put(top, left, "LCD on COM" + std::to_string(port), A_BOLD);
  const std::string edge = std::string("+").append(size_t(lcd.Width()), '-') + "+";
  Put(top + 1, left, edge);
  for (int row = 1; row <= lcd.Height(); ++row) {
    Put(top + 1 + row, left, std::string("|").append(LcdRowPictures(lcd, row)) + "|");
  }
  Put(top + 2 + lcd.Height(), left, edge);
  const int glyphTop = top + 3 + lcd.Height();
  for (int slot = 0; slot < 8; ++slot) {
    Put(glyphTop, left + slot * 6, std::to_string(slot));
    for (int row = 0; row < 4; ++row) {
      Put(glyphTop + 1 + row, left + slot * 6, GlyphHalfBlockRow(lcd.GlyphInSlot(slot), row));
    }
  }
  // Skips the row of numbers and the four picture rows.
  return glyphTop + 5;
}

void TerminalScreen::DrawGamepad(const PanelView& panel, int top, int left) {
  char values[64];
  std::snprintf(values, sizeof values, "Gamepad on COM%d  x %3u  y %3u  buttons %04X",
                panel.padPort, panel.pad->X(), panel.pad->Y(), panel.pad->ButtonWord());
  Put(top, left, values, A_BOLD);
  int x = left, y = top + 1;
  for (size_t i = 0; i < dev::kPadButtonCount; ++i) {
    // The remainder labels the tenth button 0, matching Alt+0.
    const std::string label = std::to_string((i + 1) % 10) + ":" + kButtonNames[i];
    // Wraps before a label would cross the panel's edge. The first five labels end exactly at
    // column 48, so a longer name would change the row count.
    if (x + int(label.size()) > left + kPanelWidth) {
      x = left;
      ++y;
    }
    Put(y, x, label, panel.pressed[i] ? A_REVERSE : A_NORMAL);
    x += int(label.size()) + 1;
  }
  static const char* const kX[] = {"centre", "left", "right"};
  static const char* const kY[] = {"centre", "up", "down"};
  // The stick values index these arrays, so the words must keep the order of the enumerations.
  Put(y + 1, left,
      std::string("stick ") + kX[size_t(panel.x)] + " / " + kY[size_t(panel.y)] +
          (panel.pad->Started() ? "" : "   (adapter not started)"));
}

void TerminalScreen::PlaceCursor(sim::Machine& pc, int visibleRows) {
  const uint16_t position = pc.ReadWord(kCursorPosition);
  // Position 0C05h with scroll 10 puts the cursor on terminal row 12 - 10 = 2, column 5. A row
  // scrolled out of view hides it.
  const int row = HighByte(position) - scroll_;
  const bool hidden = (pc.ReadWord(kCursorShape) & kCursorHidden) != 0;
  if (hidden || row < 0 || row >= visibleRows) {
    curs_set(0);
    return;
  }
  curs_set(1);
  move(row, LowByte(position));
}

}  // namespace zorpc
