// PADCHECK's zor.ini reader: trimmed lines, the current section, the sixteen gamepad keys.
#include "padcheck/padcheck_config.h"

#include <cstring>  // memcmp, strlen

#include "common/bounded_string.h"  // BoundedString, View
#include "common/config_records.h"  // kGamepadKeys, kGamepadSection, GamepadAxisValue
#include "common/files.h"           // FileExists, TextFile

namespace {

constexpr char kConfigFileName[] = "zor.ini";

constexpr uint8_t kDefaultAxisValues[kGamepadAxisValueCount] = {128, 0, 255, 128, 0, 255};
constexpr uint16_t kDefaultButtonMask = 0xFFFF;  // only a button word of all ones presses it

using SectionName = BoundedString<TextFile::kLineCapacity>;

// `text` without the characters of code 32 or less at either end.
TextView Trim(TextView text) {
  uint16_t end = text.length;
  while (end > 0 && uint8_t(text.chars[end - 1]) <= 32) --end;
  uint16_t start = 0;
  while (start < end && uint8_t(text.chars[start]) <= 32) ++start;
  return TextView{text.chars + start, uint16_t(end - start)};
}

// An optional sign and at least one decimal digit, nothing else, of a magnitude that fits 16
// bits. The configuration program writes the masks as signed 16-bit numbers, so a negative
// number stands for its 16-bit pattern: -1 is FFFFh.
bool ReadDecimal(TextView text, uint16_t& value) {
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

// True when `line` begins with `key` and "="; `rest` is what follows the "=".
bool KeyRest(TextView line, const char* key, TextView& rest) {
  const uint16_t length = uint16_t(strlen(key));
  if (line.length <= length || memcmp(line.chars, key, length) != 0 || line.chars[length] != '=') {
    return false;
  }
  rest = TextView{line.chars + length + 1, uint16_t(line.length - length - 1)};
  return true;
}

// The first key the line begins with decides; "NAME=" and other lines change nothing.
void ReadSettingLine(TextView line, GamepadDecoderState& gamepad) {
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    TextView rest;
    if (!KeyRest(line, kGamepadKeys[key], rest)) continue;
    uint16_t value = 0;
    if (!ReadDecimal(rest, value)) return;
    if (key < kGamepadAxisValueCount) {
      gamepad.AxisValues[key] = uint8_t(value);  // the adapter reports axes as single bytes
    } else {
      gamepad.ButtonMasks[key - kGamepadAxisValueCount] = value;
    }
    return;
  }
}

void SetDefaults(GamepadDecoderState& gamepad) {
  for (uint8_t i = 0; i < kGamepadAxisValueCount; ++i)
    gamepad.AxisValues[i] = kDefaultAxisValues[i];
  for (uint16_t& mask : gamepad.ButtonMasks) mask = kDefaultButtonMask;
}

// A header names the section after it: the line without its first and last character (whatever
// the last one is), trimmed.
void StartSection(TextView header, SectionName& section) {
  const uint16_t innerLength = header.length >= 2 ? uint16_t(header.length - 2) : 0;
  section.Assign(Trim(TextView{header.chars + 1, innerLength}));
}

}  // namespace

void ReadGamepadSettings(GamepadDecoderState& gamepad) {
  SetDefaults(gamepad);
  const TextView name = View(kConfigFileName);
  TextFile file;
  if (!FileExists(name) || !file.TextOpen(name)) return;
  TextFile::Line raw;
  SectionName section{};
  while (!file.TextEof()) {
    file.TextReadLine(raw);
    const TextView line = Trim(raw.View());
    if (line.length == 0) continue;
    if (line.chars[0] == '[') {
      StartSection(line, section);
    } else if (section.Equals(kGamepadSection)) {
      ReadSettingLine(line, gamepad);
    }
  }
  file.TextClose();
}
