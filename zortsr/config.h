// The resident configuration: its string helpers, the LCD settings and the reader of zor.ini.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/config_records.h"  // LineMode, kLcdLineCount
#include "common/files.h"           // TextFile
#include "common/gamepad.h"         // GamepadDecoder
#include "pc/pc.h"                  // TextView

// ---- String helpers (also used for the command line) ----

// `text` without the characters of code 32 or less at its end and at its start.
TextView TrimText(TextView text);

// A copy of `text` with the letters a to z made capitals; every other character stays.
template <uint8_t N>
BoundedString<N> UpperText(const BoundedString<N>& text) {
  BoundedString<N> upper = text;
  for (uint8_t i = 0; i < upper.length; ++i) {
    if (upper.cells[i] >= 'a' && upper.cells[i] <= 'z') upper.cells[i] = char(upper.cells[i] - 32);
  }
  return upper;
}

// Reads `text` as a number: leading spaces, an optional sign, then decimal digits or "$" and
// hexadecimal digits, nothing else. The number is formed in 32 bits (its magnitude must fit
// into 32 unsigned bits; a sign negates it modulo 2^32) and `value` gets its low 16 bits.
// False (and `value` untouched) for any other character, an empty text or a number too large.
bool ReadDecimalValue(TextView text, uint16_t& value);
// The value of ReadDecimalValue, 0 for an invalid text.
uint16_t DecimalValue(TextView text);

// ---- LCD settings ----

// ZORTSR's copy of the active LCD definition and of the four line modes. Everything is zero (the
// commands empty) until the configuration is read, and keeps that value where the file sets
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
// Applies one trimmed line of the section "LCDCFG" to the line modes of `settings`.
void ReadLineModeLine(TextView line, LcdSettings& settings);
// Applies one trimmed line of the section "GAMEPAD" to the decoder's axis values and button
// masks; "NAME=" sets `named` as for the LCD.
void ReadGamepadSettingLine(TextView line, GamepadDecoderState& gamepad, uint8_t& named);

// The lines of a configuration file as its readers see them: each trimmed, empty lines skipped,
// headers taken as the name of the section that the following lines belong to.
class ConfigLineReader {
 public:
  ConfigLineReader() = default;
  ConfigLineReader(const ConfigLineReader&) = delete;  // the current line points into it
  ConfigLineReader& operator=(const ConfigLineReader&) = delete;

  // Opens `name` when it exists; false when it does not (or does not open).
  bool Open(TextView name);
  // Moves to the next line that is neither empty nor a header; false at the end of the file.
  bool NextLine();
  // Whether the current line lies in the section called exactly `name`. The section is the
  // trimmed header without its first and last character, empty before the first header.
  bool InSection(const char* name) const { return section_.Equals(name); }
  TextView CurrentLine() const { return line_; }
  // Closes the file; true when every read succeeded.
  bool Close();

 private:
  TextFile file_;
  TextFile::Line raw_;
  TextFile::Line section_{};
  TextView line_{raw_.cells, 0};  // the trimmed part of raw_
};

// The configuration loader of the resident program: the LCD settings, the two device flags, and
// the gamepad definition, which it puts into the decoder.
class ResidentConfig {
 public:
  LcdSettings lcd{};
  uint8_t LcdConfigured = 0;
  uint8_t GamepadConfigured = 0;

  // Reads zor.ini from the current directory, once, at start-up. A missing file configures
  // nothing; a file that cannot be read to its end configures neither device.
  void LoadConfiguration(GamepadDecoder& gamepad);
};
