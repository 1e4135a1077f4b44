// PADCHECK: shows live what the gamepad adapter on COM2 reports and how it decodes.
#pragma once

#include <cstdint>  // fixed widths

#include "common/gamepad.h"  // GamepadDecoder
#include "common/serial.h"   // UartDriver

// One run of the tester. Main() opens the adapter, shows the latest packet's values and the
// fourteen decoded inputs until Esc is pressed, releases the port and ends with exit code 0.
class Padcheck {
 public:
  void Main();

 private:
  void ShowTitle();
  void ReadKeyIfWaiting();
  void ReceiveBytes();
  void ShowPacketValues();
  void ShowInputs();
  void CloseAdapter();

  UartDriver uart_;
  GamepadDecoder gamepad_;
  uint16_t LastKey = 0;  // the keystroke read last, 0 before the first
};
