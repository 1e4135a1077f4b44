// The control interrupt 0F6h: LCD output for other programs and the gamepad state for the front
// end.
#pragma once

#include <cstdint>  // fixed widths

#include "common/gamepad.h"        // GamepadDecoder
#include "common/serial.h"         // UartDriver
#include "pc/pc.h"                 // FarPtr, Regs
#include "zortsr/config.h"         // ResidentConfig
#include "zortsr/lcd.h"            // LcdCommands
#include "zortsr/screen_reader.h"  // PlayerScreen

constexpr uint8_t kControlVector = 0xF6;

// The function codes in AX; every other value of AX does nothing.
constexpr uint16_t kGetLcdSize = 1;
constexpr uint16_t kClearLcd = 2;
constexpr uint16_t kGotoLcd = 3;
constexpr uint16_t kSendLcdByte = 4;
constexpr uint16_t kWriteLcdText = 5;
constexpr uint16_t kGetGamepadData = 16;
constexpr uint16_t kPollGamepad = 17;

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
