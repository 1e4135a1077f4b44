// The control interrupt 0F6h: LCD output for other programs and the gamepad state for the front
// end.
#pragma once

#include <cstdint>  // fixed widths

#include "common/control_codes.h"  // kControlVector, the function codes
#include "common/gamepad.h"        // GamepadDecoder
#include "common/lcd.h"            // LcdCommands
#include "common/serial.h"         // UartDriver
#include "pc/pc.h"                 // FarPtr, Regs
#include "zortsr/config.h"         // ResidentConfig
#include "zortsr/screen_reader.h"  // PlayerScreen

// At most this many characters of a text given to WriteLcdText are sent.
constexpr uint8_t kControlTextLength = kSlotTextLength;

// The handler of 0F6h. It runs in the caller's context with interrupts disabled from entry to
// return, so the background task never starts during a call. It owns no state besides the vector
// it replaced: every function works on the modules it was given, and a function whose device is
// not configured does nothing (GetLcdSize and GetGamepadData answer DX = 0).
class ControlInterrupt {
 public:
  ControlInterrupt(ResidentConfig& config, LcdCommands& lcd, UartDriver& uart,
                   GamepadDecoder& gamepad, PlayerScreen& screen)
      : config_(config), lcd_(lcd), uart_(uart), gamepad_(gamepad), screen_(screen) {}

  // Saves the 0F6h vector and points it at the handler.
  void InstallControlInterrupt();
  // Puts the saved vector back; only for an end before the program has gone resident.
  void RestoreControlVector();

  FarPtr SavedControlVector = {0, 0};

 private:
  static void Handler(void* context, Regs& regs);
  void Dispatch(Regs& regs);

  void GetLcdSize(Regs& regs);
  void GotoLcd(const Regs& regs);
  void SendLcdByte(const Regs& regs);
  void WriteLcdText(const Regs& regs);
  void GetGamepadData(Regs& regs);
  void PollGamepad();

  ResidentConfig& config_;
  LcdCommands& lcd_;
  UartDriver& uart_;
  GamepadDecoder& gamepad_;
  PlayerScreen& screen_;
};
