// Quillet: writes up to four lines of text to the LCD, through ZORTSR when it can, else itself.
#pragma once

#include <cstddef>  // offsetof
#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/lcd.h"             // LcdCommands
#include "common/lcd_settings.h"    // LcdSettings
#include "common/serial.h"          // UartDriver

// The version the help screen shows and the resident program must at least have.
inline constexpr const char* kQuilletVersion = "3.00";

class Quillet {
 public:
  static constexpr uint8_t kLineCount = 4;
  // A line as the control interrupt takes it: the length byte, then the characters.
  using LineText = BoundedString<255>;
  static_assert(offsetof(LineText, cells) == 1, "a line text is a length-prefixed string");

  // Takes the lines from the command line and shows them, or the help screen for "/?". Always
  // ends with exit code 0.
  void Main();
  // Reads the section "LCD" of zor.ini into `lcd`, and sets LcdConfigured for a named LCD with
  // usable serial settings: what the direct path does before it writes.
  void ReadLcdConfiguration();

  // Line N is parameter N, every "_" made a space. Kept in the program's own memory, where the
  // resident program reads them through the control interrupt.
  LineText Lines[kLineCount] = {};
  LcdSettings lcd{};  // what the direct path reads from zor.ini, or the resident LCD's size
  uint8_t LcdConfigured = 0;
  uint8_t ResidentPath = 0;

 private:
  uint8_t ReadParameters();
  bool HelpRequested(uint8_t parameterCount) const;
  void UnderscoresToSpaces();
  bool ResidentCopyFound(uint16_t& version) const;
  void AskResidentLcd();
  void WriteThroughResident();
  void WriteDirectly();
  uint8_t RowsToWrite() const;

  UartDriver uart_;
  LcdCommands lcdCommands_{uart_, lcd};
};
