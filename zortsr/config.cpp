// The resident configuration reader: the rules of the line-mode and gamepad sections, the walk.
#include "zortsr/config.h"

#include "common/config_lines.h"    // ConfigLineReader, LineKey, ReadNameValue, ReadGamepadKeyValue
#include "common/config_records.h"  // kLineModes, kLcdLineCount
#include "common/text.h"            // ReadDecimalValue, TextEquals, TextBeginsWith

namespace {

constexpr char kConfigFileName[] = "zor.ini";

}  // namespace

// ---- Section rules ----

// "LINEn" with n from 1 to 4 at positions 1 to 5, any character at 6, the code from 7 on.
void ReadLineModeLine(TextView line, LcdSettings& settings) {
  if (line.length <= 6 || !TextBeginsWith(line, "LINE")) return;
  const uint8_t n = uint8_t(line.chars[4] - '0');
  if (n < 1 || n > kLcdLineCount) return;
  ReadLineModeValue(uint8_t(n - 1), TextView{line.chars + 6, uint16_t(line.length - 6)}, settings);
}

void ReadLineModeValue(uint8_t line, TextView code, LcdSettings& settings) {
  for (const LineModeInfo& info : kLineModes) {
    if (TextEquals(code, info.code)) settings.LineModes[line] = info.mode;
  }
}

void ReadGamepadSettingLine(TextView line, GamepadDecoderState& gamepad, uint8_t& named) {
  TextView value;
  const uint8_t key = LineKey(line, ConfigSection::kGamepad, value);
  ReadGamepadSettingValue(key, value, gamepad, named);
}

void ReadGamepadSettingValue(uint8_t key, TextView value, GamepadDecoderState& gamepad,
                             uint8_t& named) {
  if (key == kNameKeyIndex) {
    ReadNameValue(value, named);
  } else {
    ReadGamepadKeyValue(key, value, gamepad, ReadDecimalValue);
  }
}

// ---- The file walk ----

bool ResidentConfig::LoadConfiguration(GamepadDecoder& gamepad) {
  for (LineMode& mode : lcd.LineModes) mode = LineMode::kBlank;
  ConfigLineReader reader;
  if (!reader.Open(View(kConfigFileName))) return true;
  uint8_t lcdNamed = 0;
  uint8_t gamepadNamed = 0;
  while (reader.NextLine()) {
    const uint8_t key = reader.CurrentKey();
    const TextView value = reader.CurrentValue();
    switch (reader.CurrentSection()) {
      case ConfigSection::kLcd:
        ReadLcdSettingValue(key, value, lcd, lcdNamed);
        break;
      case ConfigSection::kLineMode:
        ReadLineModeValue(key, value, lcd);
        break;
      case ConfigSection::kGamepad:
        ReadGamepadSettingValue(key, value, gamepad.state, gamepadNamed);
        break;
      case ConfigSection::kNone:
        break;  // the reader hands no line outside the known sections
    }
  }
  if (!reader.Close()) return false;
  if (gamepadNamed) GamepadConfigured = 1;
  // An LCD section without a usable baud rate, word length or stop bit count (a hand-edited
  // file; the configuration program always writes them) would have port 1 programmed with a
  // zero setting. Such an LCD is taken as not configured, so port 1 is never touched.
  if (lcdNamed && lcd.SerialSettingsUsable()) LcdConfigured = 1;
  return true;
}
