// Keypad capture: the keyboard hook that takes keystrokes from the player, and the keystroke
// words that the views read from the keypad and type for the player.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"        // FarPtr, Regs
#include "zortsr/task.h"  // BackgroundTask

constexpr uint8_t kKeyboardVector = 0x09;  // IRQ 1

// ---- Keypad keys as the BIOS stores them with NumLock on (scan code high, character low) ----
constexpr uint16_t kKeypad1 = 0x4F31;
constexpr uint16_t kKeypad2 = 0x5032;
constexpr uint16_t kKeypad3 = 0x5133;
constexpr uint16_t kKeypad4 = 0x4B34;
constexpr uint16_t kKeypad5 = 0x4C35;
constexpr uint16_t kKeypad6 = 0x4D36;
constexpr uint16_t kKeypad7 = 0x4737;
constexpr uint16_t kKeypad8 = 0x4838;
constexpr uint16_t kKeypad9 = 0x4939;
constexpr uint16_t kKeypadMinus = 0x4A2D;
constexpr uint16_t kKeypadPlus = 0x4E2B;
constexpr uint16_t kKeypadSlash = 0xE02F;
constexpr uint16_t kKeypadStar = 0x372A;
constexpr uint16_t kKeypadPoint = 0x532E;
constexpr uint16_t kKeypadEnter = 0xE00D;

// ---- Keystrokes typed for the player ----
constexpr uint16_t kKeyCtrlLeft = 0x7300;   // Ctrl and cursor left
constexpr uint16_t kKeyGrayRight = 0x4DE0;  // gray cursor right
constexpr uint16_t kKeyLetterP = 0x1970;    // p
constexpr uint16_t kKeyLetterA = 0x1E61;    // a
constexpr uint16_t kKeyMainMinus = 0x0C2D;  // minus of the main keyboard
constexpr uint16_t kKeyEscape = 0x011B;

// The hook on interrupt 09h. The BIOS handler runs first and stores the keystroke; then, while
// the task has capture on, the keystroke it stored becomes the task's CapturedKey and is taken
// out of the buffer, so the player never sees it.
class KeypadCapture {
 public:
  explicit KeypadCapture(BackgroundTask& task) : task_(task) {}

  // Saves the 09h vector and points it at the hook.
  void InstallKeyboardHook();
  // Puts the saved vector back.
  void RestoreKeyboardVector();

  FarPtr SavedKeyboardVector = {0, 0};

 private:
  static void KeyboardHook(void* context, Regs& regs);
  void CaptureKeystroke(uint16_t tailBefore);

  BackgroundTask& task_;
};
