// The walk through a configuration file's lines and the key and name tests of its readers.
#include "common/config_lines.h"

#include <cstring>  // memcmp, strlen

#include "common/config_records.h"  // section, key and device names
#include "common/find_char.h"       // FindChar
#include "common/text.h"            // TrimText, TextBeginsWith, TextEquals, UpperChar

namespace {

// The sections of zor.ini that its readers take, each with the keys its readers take: NAME
// where the section names a device, then the section's own keys. The index of a section is its
// bit in seenSections_; in seenKeys_, NAME has bit 0 and the section's key i bit 1 + i.
struct KnownSection {
  const char* name;
  const char* const* keys;
  uint8_t keyCount;
  uint8_t named;  // NAME is one of its keys
};
constexpr KnownSection kKnownSections[] = {{kLcdSection, kLcdKeys, kLcdKeyCount, 1},
                                           {kLineModeSection, kLineKeys, kLcdLineCount, 0},
                                           {kGamepadSection, kGamepadKeys, kGamepadKeyCount, 1}};
constexpr uint8_t kKnownSectionCount = sizeof(kKnownSections) / sizeof(kKnownSections[0]);
constexpr uint8_t kNameKeyBit = 0;

constexpr uint8_t LongestKnownKey() {
  uint8_t longest = 0;
  for (const KnownSection& section : kKnownSections) {
    for (uint8_t i = 0; i < section.keyCount; ++i) {
      uint8_t length = 0;
      while (section.keys[i][length] != 0) ++length;
      if (length > longest) longest = length;
    }
  }
  return longest;
}
// A line whose "=" comes later has no known key.
constexpr uint8_t kLongestKnownKey = LongestKnownKey();

// Whether `text`, which is not empty, is `name`. The first characters differ for most of the
// names a key is held against, so that most of them cost one comparison.
bool IsName(TextView text, const char* name) {
  if (text.chars[0] != name[0]) return false;
  uint16_t i = 1;
  while (i < text.length && name[i] != 0 && text.chars[i] == name[i]) ++i;
  return i == text.length && name[i] == 0;
}

// Whether `text` is the upper-case `name` in any letter case.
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
  // Most of the keys that a line is held against differ in their first letter: they are not
  // measured.
  if (line.length > 0 && key[0] != 0 && line.chars[0] != key[0]) return false;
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
  if (header.length < 2) return false;
  const char* const close = FindChar(header.chars + 1, uint16_t(header.length - 1), ']');
  if (close == nullptr) return false;
  name = TextView{header.chars + 1, uint16_t(close - header.chars - 1)};
  return true;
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

// The line in raw_ when it is the first line in its section of one of the section's keys: the
// key made capitals in place and the end trimmed.
bool ConfigLineReader::TakeKeyLine() {
  static_assert(1 + kGamepadKeyCount <= 8 * kKeyBitBytes, "a seen bit for every key");
  const uint8_t searched = raw_.length <= kLongestKnownKey ? raw_.length : kLongestKnownKey + 1;
  const char* const equals = FindChar(raw_.cells, searched, '=');
  if (equals == nullptr || equals == raw_.cells) return false;  // no key or an empty one
  const TextView key{raw_.cells, uint16_t(equals - raw_.cells)};
  for (uint16_t i = 0; i < key.length; ++i) raw_.cells[i] = UpperChar(raw_.cells[i]);
  const KnownSection& section = kKnownSections[section_];
  uint8_t bit = kNameKeyBit;
  if (!section.named || !IsName(key, kNameKey)) {
    bit = 0xFF;
    for (uint8_t i = 0; i < section.keyCount && bit == 0xFF; ++i) {
      if (IsName(key, section.keys[i])) bit = uint8_t(1 + i);
    }
    if (bit == 0xFF) return false;
  }
  uint8_t& bits = seenKeys_[bit / 8];
  const uint8_t mask = uint8_t(1u << (bit % 8));
  if ((bits & mask) != 0) return false;
  bits = uint8_t(bits | mask);
  const TextView trimmed = TrimText(raw_.View());  // the line starts with the key: no blank
  line_ = TextView{raw_.cells, trimmed.length};
  return true;
}

// A header that names no known section, or one whose section came before, starts lines that
// no reader takes.
void ConfigLineReader::StartSection(TextView header) {
  section_ = kNoSection;
  for (uint8_t& bits : seenKeys_) bits = 0;
  TextView name;
  if (!HeaderName(header, name)) return;
  for (uint8_t i = 0; i < kKnownSectionCount; ++i) {
    if (!NamesIgnoringCase(name, kKnownSections[i].name)) continue;
    const uint8_t bit = uint8_t(1u << i);
    if ((seenSections_ & bit) == 0) section_ = i;
    seenSections_ = uint8_t(seenSections_ | bit);
    return;
  }
}

bool ConfigLineReader::InSection(const char* name) const {
  if (section_ == kNoSection) return false;
  const char* known = kKnownSections[section_].name;
  return TextEquals(TextView{known, uint16_t(strlen(known))}, name);
}

bool ConfigLineReader::Close() {
  const bool complete = !file_.TextReadFailed();
  file_.TextClose();
  return complete;
}
