// The walk through a configuration file's lines and the key and name tests of its readers.
#include "common/config_lines.h"

#include <cstring>  // memcmp, strlen

#include "common/config_records.h"  // section, key and device names
#include "common/text.h"            // TrimText, TextBeginsWith, TextEquals

namespace {

// The sections of zor.ini that its readers take; the index is the bit in seenSections_.
constexpr const char* kKnownSections[] = {kLcdSection, kLineModeSection, kGamepadSection};
constexpr uint8_t kKnownSectionCount = sizeof(kKnownSections) / sizeof(kKnownSections[0]);

// The keys of zor.ini, numbered in this order for seenKeys_: NAME, the LCD keys, the line-mode
// keys, the gamepad keys.
constexpr uint8_t kKnownKeyCount = 1 + kLcdKeyCount + kLcdLineCount + kGamepadKeyCount;

const char* KnownKey(uint8_t number) {
  if (number == 0) return kNameKey;
  if (--number < kLcdKeyCount) return kLcdKeys[number];
  if ((number = uint8_t(number - kLcdKeyCount)) < kLcdLineCount) return kLineKeys[number];
  return kGamepadKeys[number - kLcdLineCount];
}

char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

// Whether `text` is the upper-case `name` in any letter case. The first letters are compared
// before the name is measured: most of the names that a line is held against differ there.
bool NamesIgnoringCase(TextView text, const char* name) {
  if (text.length > 0 && UpperChar(text.chars[0]) != name[0]) return false;
  const uint16_t length = uint16_t(strlen(name));
  if (text.length != length) return false;
  for (uint16_t i = 0; i < length; ++i) {
    if (UpperChar(text.chars[i]) != name[i]) return false;
  }
  return true;
}

}  // namespace

bool KeyRest(TextView line, const char* key, TextView& rest) {
  const uint16_t keyLength = uint16_t(strlen(key));
  if (line.length <= keyLength || memcmp(line.chars, key, keyLength) != 0 ||
      line.chars[keyLength] != '=') {
    return false;
  }
  rest = TextView{line.chars + keyLength + 1, uint16_t(line.length - keyLength - 1)};
  return true;
}

bool ReadNameLine(TextView line, uint8_t& named) {
  TextView value;
  if (!KeyRest(line, kNameKey, value)) return false;
  if (!TextBeginsWith(value, kNoDeviceName)) named = 1;
  return true;
}

bool ReadGamepadKeyLine(TextView line, GamepadDecoderState& gamepad, GamepadNumberRule readNumber) {
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    TextView rest;
    if (!KeyRest(line, kGamepadKeys[key], rest)) continue;
    uint16_t value = 0;
    if (!readNumber(rest, value)) return true;  // an invalid number keeps the stored value
    if (key < kGamepadAxisValueCount) {
      gamepad.AxisValues[key] = uint8_t(value);  // the adapter reports axes as single bytes
    } else {
      gamepad.ButtonMasks[key - kGamepadAxisValueCount] = value;
    }
    return true;
  }
  return false;
}

bool HeaderName(TextView header, TextView& name) {
  for (uint16_t close = 1; close < header.length; ++close) {
    if (header.chars[close] == ']') {
      name = TextView{header.chars + 1, uint16_t(close - 1)};
      return true;
    }
  }
  return false;
}

bool ConfigLineReader::Open(TextView name) {
  section_ = kNoSection;
  seenSections_ = 0;
  return file_.TextOpen(name);  // a missing file does not open
}

bool ConfigLineReader::NextLine() {
  while (!file_.TextEof()) {
    file_.TextReadLine(raw_);
    if (raw_.Empty()) continue;
    if (raw_.cells[0] == '[') {
      StartSection(raw_.View());
    } else if (section_ != kNoSection && TakeKeyLine()) {
      return true;
    }
  }
  return false;
}

// The line in raw_ when it is the first line of a zor.ini key in its section: the key made
// capitals in place and the end trimmed.
bool ConfigLineReader::TakeKeyLine() {
  uint16_t equals = 0;
  while (equals < raw_.length && raw_.cells[equals] != '=') ++equals;
  if (equals == raw_.length) return false;
  const TextView key{raw_.cells, equals};
  for (uint8_t number = 0; number < kKnownKeyCount; ++number) {
    if (!NamesIgnoringCase(key, KnownKey(number))) continue;
    uint8_t& bits = seenKeys_[number / 8];
    const uint8_t bit = uint8_t(1u << (number % 8));
    if ((bits & bit) != 0) return false;
    bits = uint8_t(bits | bit);
    for (uint16_t i = 0; i < equals; ++i) raw_.cells[i] = UpperChar(raw_.cells[i]);
    const TextView trimmed = TrimText(raw_.View());  // the line starts with the key: no blank
    line_ = TextView{raw_.cells, trimmed.length};
    return true;
  }
  return false;
}

// A header that names no known section, or one whose section came before, starts lines that
// no reader takes.
void ConfigLineReader::StartSection(TextView header) {
  section_ = kNoSection;
  for (uint8_t& bits : seenKeys_) bits = 0;
  TextView name;
  if (!HeaderName(header, name)) return;
  for (uint8_t i = 0; i < kKnownSectionCount; ++i) {
    if (!NamesIgnoringCase(name, kKnownSections[i])) continue;
    const uint8_t bit = uint8_t(1u << i);
    if ((seenSections_ & bit) == 0) section_ = i;
    seenSections_ = uint8_t(seenSections_ | bit);
    return;
  }
}

bool ConfigLineReader::InSection(const char* name) const {
  if (section_ == kNoSection) return false;
  const char* known = kKnownSections[section_];
  return TextEquals(TextView{known, uint16_t(strlen(known))}, name);
}

bool ConfigLineReader::Close() {
  const bool complete = !file_.TextReadFailed();
  file_.TextClose();
  return complete;
}
