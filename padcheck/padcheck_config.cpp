// PADCHECK's zor.ini reader: the sixteen gamepad keys of the section "GAMEPAD", its own numbers.
#include "padcheck/padcheck_config.h"

#include "common/bounded_string.h"  // View
#include "common/config_lines.h"    // ConfigLineReader, LineKey, ReadGamepadKeyValue
#include "common/config_records.h"  // kGamepadAxisValueCount

namespace {

constexpr char kConfigFileName[] = "zor.ini";

constexpr uint8_t kDefaultAxisValues[kGamepadAxisValueCount] = {128, 0, 255, 128, 0, 255};
constexpr uint16_t kDefaultButtonMask = 0xFFFF;  // only a button word of all ones presses it

// An optional sign and at least one decimal digit, nothing else, of a magnitude that fits 16
// bits. The configuration program writes the masks as signed 16-bit numbers, so a negative
// number stands for its 16-bit pattern: -1 is FFFFh.
bool ReadTesterDecimal(TextView text, uint16_t& value) {
  uint16_t i = 0;
  const bool negative = text.length > 0 && text.chars[0] == '-';
  if (text.length > 0 && (negative || text.chars[0] == '+')) ++i;
  if (i == text.length) return false;
  uint32_t magnitude = 0;
  for (; i < text.length; ++i) {
    const char c = text.chars[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + uint32_t(c - '0');
    if (magnitude > 0xFFFF) return false;
  }
  value = negative ? uint16_t(0u - magnitude) : uint16_t(magnitude);
  return true;
}

}  // namespace

void SetTesterDefaults(GamepadDecoderState& gamepad) {
  for (uint8_t i = 0; i < kGamepadAxisValueCount; ++i)
    gamepad.AxisValues[i] = kDefaultAxisValues[i];
  for (uint16_t& mask : gamepad.ButtonMasks) mask = kDefaultButtonMask;
}

void ReadTesterSettingLine(TextView line, GamepadDecoderState& gamepad) {
  TextView value;
  ReadGamepadKeyValue(LineKey(line, ConfigSection::kGamepad, value), value, gamepad,
                      ReadTesterDecimal);
}

void ReadGamepadSettings(GamepadDecoderState& gamepad) {
  SetTesterDefaults(gamepad);
  ConfigLineReader reader;
  if (!reader.Open(View(kConfigFileName))) return;
  while (reader.NextLine()) {
    // NAME, which the tester has no use for, is no gamepad key: its value changes nothing.
    if (reader.CurrentSection() == ConfigSection::kGamepad) {
      ReadGamepadKeyValue(reader.CurrentKey(), reader.CurrentValue(), gamepad, ReadTesterDecimal);
    }
  }
  reader.Close();
}
