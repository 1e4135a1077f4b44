// Learning a gamepad: the adapter's resting axis values, the four stick directions and the ten
// button words, taken from its packets while the user presses each control once.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/config_records.h"  // GamepadDefinition
#include "common/serial.h"          // UartDriver

// One learning run at a time, writing into the working definition it was built with.
class GamepadLearning {
 public:
  GamepadLearning(UartDriver& uart, GamepadDefinition& definition);

  // Runs in the current text window, which it clears, and asks for each control in turn. True
  // when all ten buttons were learned, false when the user left with Esc; the values learned
  // until then stay in the definition. The adapter's port is released in either case. The
  // caller sets the ten masks to 0 before.
  bool LearnGamepad();

 private:
  enum class Stage : uint8_t { kReleased, kLeft, kRight, kUp, kDown, kButtons };

  // What one packet reports.
  struct Reading {
    uint8_t x;
    uint8_t y;
    uint16_t buttons;
  };

  struct AxisStage;                       // how one stick direction is learned
  static const AxisStage kAxisStages[4];  // Left, Right, Up, Down

  // What port 2 held before learning took it over: a resident program (ZORTSR) may be using the
  // adapter, and gets its port back as it was.
  struct PortSettings {
    uint8_t interruptEnable;
    uint8_t modemControl;
    uint8_t fifosEnabled;  // the identification register's FIFO bits
    uint8_t irqMasked;     // the port's bit in the interrupt controller's mask
  };

  void SavePortSettings();
  void RestorePortSettings();
  void StartAsking();
  void ReceiveWaitingBytes();
  bool TakePacket(Reading& reading);
  void Step(const Reading& reading);
  void RestingStep(const Reading& reading);
  void AxisStep(const AxisStage& stage, const Reading& reading);
  void ButtonStep(uint16_t buttons);
  bool ButtonWordTaken(uint16_t buttons) const;
  void NextStage(const char* prompt);

  UartDriver& uart_;
  GamepadDefinition& definition_;
  BoundedString<255> received_{};  // bytes from the adapter not yet taken as a packet
  Stage stage_ = Stage::kReleased;
  uint8_t count_ = 0;        // packets seen in the current stage
  uint8_t buttonIndex_ = 0;  // buttons learned so far, 0 to 10
  uint16_t lastKey_ = 0;     // the last keystroke read
  PortSettings saved_{};     // port 2 as learning found it
};
