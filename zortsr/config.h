// The resident configuration: the line modes, the gamepad definition and the reader of zor.ini.
#pragma once

#include <cstdint>  // fixed widths

#include "common/gamepad.h"       // GamepadDecoder
#include "common/lcd_settings.h"  // LcdSettings
#include "pc/pc.h"                // TextView

// Applies one trimmed line of the section "LCDCFG" to the line modes of `settings`.
void ReadLineModeLine(TextView line, LcdSettings& settings);
// The same for the line mode of LCD line `line` + 1 (an index of kLineKeys) given as `code`.
void ReadLineModeValue(uint8_t line, TextView code, LcdSettings& settings);
// Applies one trimmed line of the section "GAMEPAD" to the decoder's axis values and button
// masks; "NAME=" sets `named` as for the LCD.
void ReadGamepadSettingLine(TextView line, GamepadDecoderState& gamepad, uint8_t& named);
// The same for a line whose key the line reader found (config_lines.h), with its value.
void ReadGamepadSettingValue(uint8_t key, TextView value, GamepadDecoderState& gamepad,
                             uint8_t& named);

// The configuration loader of the resident program: the LCD settings, the two device flags, and
// the gamepad definition, which it puts into the decoder.
class ResidentConfig {
 public:
  LcdSettings lcd{};
  uint8_t LcdConfigured = 0;
  uint8_t GamepadConfigured = 0;

  // Reads zor.ini from the current directory, once, at start-up. A file that does not open (a
  // missing one) configures nothing. False when the file cannot be read to its end: then
  // neither device is configured, and the start-up ends with an error report.
  bool LoadConfiguration(GamepadDecoder& gamepad);
};
