// The resident configuration reader: the rules of the line-mode and gamepad sections, the walk.
#include "zortsr/config.h"

#include "common/config_lines.h"    // ConfigLineReader, ReadNameLine, ReadGamepadKeyLine
#include "common/config_records.h"  // kLineModes, kGamepadKeys, section names
#include "common/files.h"           // FileExists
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
  const TextView code{line.chars + 6, uint16_t(line.length - 6)};
  for (const LineModeInfo& info : kLineModes) {
    if (TextEquals(code, info.code)) settings.LineModes[n - 1] = info.mode;
  }
}

void ReadGamepadSettingLine(TextView line, GamepadDecoderState& gamepad, uint8_t& named) {
  if (!ReadNameLine(line, named)) ReadGamepadKeyLine(line, gamepad, ReadDecimalValue);
}

// ---- The file walk ----

bool ResidentConfig::LoadConfiguration(GamepadDecoder& gamepad) {
  for (LineMode& mode : lcd.LineModes) mode = LineMode::kBlank;
  if (!FileExists(View(kConfigFileName))) return true;
  ConfigLineReader reader;
  if (!reader.Open(View(kConfigFileName))) return false;
  uint8_t lcdNamed = 0;
  uint8_t gamepadNamed = 0;
  while (reader.NextLine()) {
    const TextView line = reader.CurrentLine();
    if (reader.InSection(kLcdSection)) {
      ReadLcdSettingLine(line, lcd, lcdNamed);
    } else if (reader.InSection(kLineModeSection)) {
      ReadLineModeLine(line, lcd);
    } else if (reader.InSection(kGamepadSection)) {
      ReadGamepadSettingLine(line, gamepad.state, gamepadNamed);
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
