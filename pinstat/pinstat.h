// PINSTAT: reads the switches wired to a serial port's modem status inputs into the exit code.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"  // TextView

// One run of the program. Main() examines the parameters, reads the switches once and ends with
// their value (0 to 15) as the exit code.
class Pinstat {
 public:
  void Main();

 private:
  void ReadParameters();
  void TakeParameter(TextView parameter);
  void ShowHelp();
  uint16_t PortBase() const;
  void ReportMissingPort();
  void ReadSwitches(uint16_t base);
  void ShowExitCode();

  uint8_t ShowExitCodeRequested = 0;
  uint8_t HelpRequested = 0;
  uint8_t PortNumber = 0;  // 0: none given, else 1 to 4 for COM1 to COM4
  uint8_t SwitchValue = 0;
};
