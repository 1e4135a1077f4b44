// The host terminal in interactive mode (ncurses): the PC's text screen with its attributes and
// code page 437 characters, the LCD and gamepad doubles beside or below it, and the keys typed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "devices/gamepad_adapter.h"
#include "devices/lcd_double.h"
#include "pc/sim/machine.h"
#include "tools/terminal_keys.h"

namespace zorpc {

// What the panel beside the PC's screen shows.
struct PanelView {
  const dev::SerialLcd* lcd = nullptr;  // the first LCD, or none
  int lcdPort = 0;
  const dev::GamepadAdapter* pad = nullptr;  // the first gamepad adapter, or none
  int padPort = 0;
  std::array<bool, dev::kPadButtonCount> pressed{};
  dev::StickX x = dev::StickX::kCentre;
  dev::StickY y = dev::StickY::kCentre;
};

class TerminalScreen {
 public:
  // Takes over the terminal; throws std::runtime_error when standard input or output is none.
  TerminalScreen();
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // The keys typed since the last call, without waiting.
  std::vector<TerminalKey> ReadKeys();
  // Draws everything anew (the terminal library sends only what changed).
  void Draw(sim::Machine& pc, const PanelView& panel);
  // Draws the devices alone, without a PC's screen, with `notes` below them in place of the
  // runner's keys.
  void DrawDevices(const PanelView& panel, const std::vector<std::string>& notes);
  // Moves the part of the PC's screen shown when the terminal has too few rows for all of it.
  void Scroll(int rows) { scroll_ += rows; }

 private:
  struct Layout {
    int visibleRows;  // of the PC's screen
    int panelTop, panelLeft;
    bool panelShown;
  };
  Layout LayOut(int pcRows, int pcColumns, const PanelView& panel) const;
  void DrawPcScreen(sim::Machine& pc, int visibleRows);
  void DrawCell(int y, int x, uint8_t character, uint8_t attribute, bool blink);
  int PairFor(int foreground, int background);
  void DrawPanel(const PanelView& panel, int top, int left, const std::vector<std::string>& notes);
  int DrawLcd(const dev::SerialLcd& lcd, int port, int top, int left);
  void DrawGamepad(const PanelView& panel, int top, int left);
  void PlaceCursor(sim::Machine& pc, int visibleRows);

  int scroll_ = 0;
  int pcRowsShown_ = 0;  // the PC's rows last drawn: a mode change starts at the top again
  bool sixteenColours_ = false;
  std::vector<bool> pairReady_;
};

}  // namespace zorpc
