// The text-mode toolkit of the configuration program: framed windows, the screen stack, word
// wrapping and the three modal dialogs, drawn straight into the 80x25 text screen.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView

// The characters of a frame, in the order the screens hand them over.
struct FrameSet {
  uint8_t topLeft;
  uint8_t horizontal;
  uint8_t topRight;
  uint8_t vertical;
  uint8_t bottomLeft;
  uint8_t bottomRight;
};

// Code page 437 box drawing: the screens pass the single line, the dialogs use the double line.
constexpr FrameSet kSingleLineFrame{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr FrameSet kDoubleLineFrame{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};

constexpr uint16_t kScreenBytes = 80 * 25 * 2;

// One entry of the screen stack: the whole screen and the text window as they were.
struct SavedScreen {
  uint8_t cells[kScreenBytes];  // character, attribute, row after row, as in video memory
  uint16_t windowLeft;          // the window's corners, 0-based absolute
  uint16_t windowTop;
  uint16_t windowRight;
  uint16_t windowBottom;
  uint16_t cursorColumn;  // relative to the window, from 1
  uint16_t cursorRow;
  uint8_t attribute;
  SavedScreen* below;  // the entry saved before this one, null at the bottom
};

using MenuItem = BoundedString<25>;

// Key words and the parts of them the dialogs look at.
constexpr uint16_t kKeyEsc = 0x011B;
constexpr uint16_t kKeyBackspace = 0x0E08;
constexpr uint8_t kCharEnter = 0x0D;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPageUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPageDown = 0x51;

// The toolkit of one program run: the screen stack, the video segment and the staging buffer.
// Positions count from 1; x1, y1, x2, y2 are absolute, every other position is relative to the
// current text window. Attributes are background x 16 + foreground.
class TextUi {
 public:
  // Empties the stack and picks the video segment from the BIOS video mode.
  TextUi();

  bool HasColorAdapter();
  bool HasEgaOrBetter();
  // on 1: attribute bit 7 blinks; 0: it selects a bright background.
  void SetBlink(uint8_t on);
  uint16_t VideoSegment() const { return videoSegment_; }

  // Store characters straight into the screen; the cursor stays where it is.
  void PutTextAt(uint16_t x, uint16_t y, TextView text, uint8_t attribute);
  void PutCharAt(uint16_t x, uint16_t y, uint8_t character, uint8_t attribute);

  void PushScreen();
  void OpenWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
  void PopScreen();  // nothing when the stack is empty
  void OpenFramedWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const FrameSet& frame,
                        TextView title, uint8_t foreground, uint8_t background);

  // Turns `text` into rows of exactly `width` characters (width at least 2).
  static void WrapText(BoundedString<255>& text, uint16_t width);

  // 1 or 2 for the button chosen with Enter, 0 for Esc; always 0 with one button.
  uint16_t ChoiceBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t foreground, uint8_t background,
                     TextView title, TextView text, uint8_t twoButtons, TextView first,
                     TextView second, uint16_t defaultButton);
  // Leaves the text typed in `text`, or empties it when the box is left with Esc.
  void InputBox(BoundedString<255>& text, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t foreground,
                uint8_t background, TextView title, TextView prompt, uint8_t maximumLength);
  // The chosen item, 1 to count, or 0 for Esc; at most the first 20 items are shown. Needs at
  // least one item; a first selection outside the items starts on the first.
  uint8_t MenuBox(uint8_t foreground, uint8_t background, uint8_t selectedForeground,
                  uint8_t selectedBackground, const FrameSet& frame, TextView title,
                  const MenuItem* items, uint8_t count, uint8_t firstSelection);

 private:
  struct Button {
    uint16_t column;
    TextView text;
  };

  void CopyScreenToStaging();
  void CopyStagingToScreen();
  void WriteAt(uint16_t x, uint16_t y, TextView text);
  void WriteRepeated(uint8_t character, uint16_t count);
  void FillAt(uint16_t x, uint16_t y, uint8_t character, uint16_t count, uint8_t attribute);
  void PutWrappedText(const BoundedString<255>& text, uint16_t width, uint16_t firstRow);
  void DrawButton(const Button& button, uint16_t row, uint8_t attribute, uint8_t shadow);
  void PressButton(const Button& button, uint16_t row, uint8_t attribute, uint8_t shadow);
  uint16_t ChooseButton(const Button* buttons, uint8_t count, uint16_t selected, uint16_t row,
                        uint8_t highlight, uint8_t plain, uint8_t shadow);
  bool EditField(BoundedString<255>& text, uint16_t column, uint16_t row, uint8_t maximumLength);
  static void WaitForNextTick();

  SavedScreen* top_;
  uint16_t videoSegment_;
  uint8_t staging_[kScreenBytes];
};
