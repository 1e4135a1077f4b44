// The active LCD's settings as a program keeps them, and the rules of the "LCD" section lines.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/config_records.h"  // LineMode, kLcdLineCount
#include "pc/pc.h"                  // TextView

// A program's copy of the active LCD definition and of the four line modes. Everything is zero
// (the commands empty) until the configuration is read, and keeps that value where the file sets
// nothing.
struct LcdSettings {
  uint32_t BaudRate;                   // BAUD
  uint8_t DataBits;                    // LENGTH
  uint8_t ParityCode;                  // PARITY: 0 none, 1 odd, 3 even, as UartSetup takes it
  uint8_t StopBits;                    // STOP
  uint8_t LcdWidth;                    // X: columns
  uint8_t LcdHeight;                   // Y: rows
  uint8_t FirstColumn;                 // STARTX: the LCD's number of its leftmost column
  uint8_t FirstRow;                    // STARTY: the LCD's number of its top row
  BoundedString<2> ClearCommand;       // CLRSCR
  BoundedString<4> HideCursorCommand;  // HIDECURSOR
  BoundedString<2> GotoCommand;        // GOTOXY
  uint8_t GotoOffset;                  // XYOFFSET: 0 the column-row goto, else the one-byte form
  BoundedString<2> CustomCharCommand;  // CUSTCHAR
  uint8_t FirstCustomChar;             // CUSTSTART: the code under which glyph 0 is defined
  LineMode LineModes[kLcdLineCount];   // LINE1 to LINE4

  // The line settings can program a UART: baud rate, data bits and stop bits were all given.
  bool SerialSettingsUsable() const { return BaudRate != 0 && DataBits != 0 && StopBits != 0; }
};

// Applies one trimmed line of the section "LCD" to `settings`. A "NAME=" line whose value does
// not begin with "NONE" sets `named` to 1; nothing ever sets it back to 0.
void ReadLcdSettingLine(TextView line, LcdSettings& settings, uint8_t& named);
// The same for a line whose key the line reader found: `key` is its index in kLcdKeys or the
// NAME index of config_lines.h, `value` what follows the "=".
void ReadLcdSettingValue(uint8_t key, TextView value, LcdSettings& settings, uint8_t& named);
