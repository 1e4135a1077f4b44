// The text panels (lyrics and disc description), the mixer view's input, and the way back to the
// normal view with the optional disc information.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/files.h"           // TextFile
#include "common/gamepad.h"         // GamepadDecoder, GamepadInput
#include "common/lcd.h"             // LcdCommands
#include "pc/pc.h"                  // TextView
#include "zortsr/config.h"          // ResidentConfig
#include "zortsr/screen_reader.h"   // PlayerScreen
#include "zortsr/task.h"            // BackgroundTask

enum class PanelKind : uint8_t { kLyrics, kDescription };

constexpr uint16_t kPanelCapacity = 2048;  // cells of PanelText
constexpr uint8_t kPanelFileNameLength = 12;
constexpr uint8_t kPanelMessageLength = 40;
// The directory, a backslash and a file name (discinfo.txt is as long as the longest).
constexpr uint8_t kPanelPathLength =
    decltype(PlayerScreen::MediaDirectory)::kCapacity + 1 + kPanelFileNameLength;
// Text rows beyond this one cannot be reached: the cursor and bottom line are 8-bit. Rows of 9
// cells or more never hold more rows than this.
constexpr uint8_t kLastReachableRow = 255;

using PanelPath = BoundedString<kPanelPathLength>;

class Panels {
 public:
  Panels(const ResidentConfig& config, BackgroundTask& task, PlayerScreen& screen,
         const GamepadDecoder& gamepad, LcdCommands& lcd)
      : config_(config), task_(task), screen_(screen), gamepad_(gamepad), lcd_(lcd) {}

  // Opens the lyrics panel of the playing track or the description panel of its directory.
  void OpenPanel(PanelKind kind);
  // Lays out the panel's file (or the message when it does not exist) into PanelText. `reflow`
  // lets single line breaks after the first row flow together as spaces.
  void LoadPanelText(bool reflow);
  // Display phase of the panels: draws the panel again when it has to.
  void DrawPanel();
  // Input phase of the panels: cursor, scrolling, the exit view and leaving.
  void PanelInput();

  // The mixer view: entering it, and its input phase.
  void EnterMixerView();
  void MixerInput();

  // Back to the normal view from the mixer view or a panel.
  void LeaveView();
  // On the way back: the band and album lines from discinfo.txt when neither is known.
  void DiscInformation();

  // Cell `n` (1 to kPanelCapacity) of the laid-out text.
  char PanelCell(uint16_t n) const { return PanelText[n - 1]; }
  // The row width: the first LCD column holds the cursor marker.
  uint8_t PanelRowWidth() const { return uint8_t(config_.lcd.LcdWidth - 1); }
  // The number of rows of PanelText, an incomplete last row included, so that every character
  // can be scrolled into view (0 when the LCD is too narrow for a panel).
  uint8_t PanelRowCount() const;
  // Rows of one cell or none leave no room to lay out a text: such a panel shows nothing.
  bool PanelLayoutUsable() const { return config_.lcd.LcdWidth > 2; }

  // The message and the file name lie on either side of the text, where the layout tests look
  // for stray writes.
  BoundedString<kPanelMessageLength> PanelMessage{};
  char PanelText[kPanelCapacity]{};
  BoundedString<kPanelFileNameLength> PanelFileName{};
  uint16_t PanelLength = 0;
  uint8_t PanelRedraw = 0;
  uint8_t PanelExitShown = 0;
  uint8_t PanelCursorLine = 0;
  uint8_t PanelCursorRow = 0;
  uint8_t PanelBottomLine = 0;

 private:
  // The state of laying out one file.
  struct Layout {
    uint16_t n;     // the cell being laid out
    uint8_t width;  // PanelRowWidth()
    bool reflow;
    bool blank;    // the previous line feed has already become a space
    bool wrapped;  // a line ended exactly at a row end; its line feed was dropped
  };

  char& Cell(uint16_t n) { return PanelText[n - 1]; }
  bool SpaceBefore(uint16_t n) const { return n == 1 || PanelCell(uint16_t(n - 1)) == ' '; }
  PanelPath FileInMediaDirectory(TextView name) const;
  void SetPanelMessage(PanelKind kind);

  void ReadPanelFile(TextFile& file, bool reflow);
  void LayOutCharacter(TextFile& file, char c, Layout& layout);
  void LayOutControlOrSpace(TextFile& file, char c, Layout& layout);
  bool ReflowLineFeed(Layout& layout);
  void EndLine(Layout& layout);
  void WrapWord(Layout& layout);
  void MoveWordToRowStart(Layout& layout, uint16_t from);
  void DropLeadingSpace(Layout& layout);
  void PutSpaces(uint16_t from, uint16_t count);

  void DrawScrollingView();
  void DrawExitView();
  void SendPanelRow(uint8_t row, uint8_t marker, int32_t first);
  uint8_t ExitMarkerColumn() const;

  bool PanelUp() const;
  bool PanelDown() const;
  bool PanelLeave() const;
  void ScrollingViewInput();
  void ExitViewInput();
  void CursorUp();
  void CursorDown();
  void MoveCursorMarker(uint8_t toRow);
  void LeavePanel();

  void ReadDiscInformation(TextView path);
  void ShowDiscInformation();
  void SendSlotCells(const SlotText& slot);
  void ClearLcd();

  const ResidentConfig& config_;
  BackgroundTask& task_;
  PlayerScreen& screen_;
  const GamepadDecoder& gamepad_;
  LcdCommands& lcd_;
};
