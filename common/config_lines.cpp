// The walk through a configuration file's lines and the key and name tests of its readers.
#include "common/config_lines.h"

#include <cstring>  // memcmp, strlen

#include "common/config_records.h"  // section, key and device names
#include "common/find_char.h"       // FindChar
#include "common/text.h"            // TrimText, TextBeginsWith, SameIgnoringCase, UpperChar

namespace {

constexpr uint8_t NameLength(const char* name) {
  uint8_t length = 0;
  while (name[length] != 0) ++length;
  return length;
}

// The sections of zor.ini that its readers take, in the order of ConfigSection, each with the
// keys its readers take: NAME where the section names a device, then the section's own keys. The
// index of a section is its bit in seenSections_; in seenKeys_, the section's key i has bit i and
// NAME the bit after the last key.
struct KnownSection {
  const char* name;
  const char* const* keys;
  uint8_t keyCount;
  uint8_t named;          // NAME is one of its keys
  uint32_t firstLetters;  // bit (c & 31) for the first character c of each of its keys
};

// A bit for a key's first character, so that a key whose first character no key of a section
// has is turned away with one test. Characters 32 apart share a bit: the test only turns away.
constexpr uint32_t FirstLetterBit(char first) {
  return uint32_t(1) << (uint8_t(first) & 31);
}

template <uint8_t N>
constexpr KnownSection Known(const char* name, const char* const (&keys)[N], uint8_t named) {
  uint32_t letters = named ? FirstLetterBit(kNameKey[0]) : 0;
  for (const char* key : keys) letters |= FirstLetterBit(key[0]);
  return KnownSection{name, keys, N, named, letters};
}

constexpr KnownSection kKnownSections[] = {Known(kLcdSection, kLcdKeys, 1),
                                           Known(kLineModeSection, kLineKeys, 0),
                                           Known(kGamepadSection, kGamepadKeys, 1)};
constexpr uint8_t kKnownSectionCount = sizeof(kKnownSections) / sizeof(kKnownSections[0]);
static_assert(kKnownSectionCount == uint8_t(ConfigSection::kNone), "a known section for each");
constexpr uint8_t kMaxSectionKeys = kGamepadKeyCount;
static_assert(kLcdKeyCount <= kMaxSectionKeys && kLcdLineCount <= kMaxSectionKeys,
              "the gamepad section has the most keys");

constexpr uint8_t LongestName(bool sections) {
  uint8_t longest = 0;
  for (const KnownSection& section : kKnownSections) {
    if (sections) {
      if (NameLength(section.name) > longest) longest = NameLength(section.name);
      continue;
    }
    for (uint8_t i = 0; i < section.keyCount; ++i) {
      if (NameLength(section.keys[i]) > longest) longest = NameLength(section.keys[i]);
    }
  }
  return longest;
}
// A line whose "=" comes later has no known key; a header whose "]" comes later names no known
// section.
constexpr uint8_t kLongestKnownKey = LongestName(false);
constexpr uint8_t kLongestKnownSection = LongestName(true);
static_assert(kLongestKnownKey >= NameLength(kNameKey), "NAME is no longer than the others");

// Whether `text`, which is not empty, is `name`, once their first characters are known to be
// the same: the rest is compared in one block.
bool IsNameAfterFirst(TextView text, const char* name) {
  return strlen(name) == text.length && memcmp(text.chars + 1, name + 1, text.length - 1u) == 0;
}

// The index of `key` among the keys of `section`, as LineKey gives it. The first characters
// differ for most of the keys that a key is held against, so that most of them cost one
// comparison.
uint8_t KeyIndex(const KnownSection& section, TextView key) {
  if (key.length == 0) return kNoKeyIndex;
  const char first = key.chars[0];
  if ((section.firstLetters & FirstLetterBit(first)) == 0) return kNoKeyIndex;
  if (section.named && first == kNameKey[0] && IsNameAfterFirst(key, kNameKey)) {
    return kNameKeyIndex;
  }
  for (uint8_t i = 0; i < section.keyCount; ++i) {
    const char* const name = section.keys[i];
    if (name[0] == first && IsNameAfterFirst(key, name)) return i;
  }
  return kNoKeyIndex;
}

// The bit of the seen keys for key index `key`.
uint8_t SeenBit(const KnownSection& section, uint8_t key) {
  return key == kNameKeyIndex ? section.keyCount : key;
}

}  // namespace

uint8_t LineKey(TextView line, ConfigSection section, TextView& value) {
  if (section == ConfigSection::kNone) return kNoKeyIndex;
  const char* const equals = FindChar(line.chars, line.length, '=');
  if (equals == nullptr) return kNoKeyIndex;
  const uint16_t keyLength = uint16_t(equals - line.chars);
  value = TextView{equals + 1, uint16_t(line.length - keyLength - 1)};
  return KeyIndex(kKnownSections[uint8_t(section)], TextView{line.chars, keyLength});
}

void ReadNameValue(TextView value, uint8_t& named) {
  if (!TextBeginsWith(value, kNoDeviceName)) named = 1;
}

void ReadGamepadKeyValue(uint8_t key, TextView value, GamepadDecoderState& gamepad,
                         GamepadNumberRule readNumber) {
  if (key >= kGamepadKeyCount) return;
  uint16_t number = 0;
  if (!readNumber(value, number)) return;  // an invalid number keeps the stored value
  if (key < kGamepadAxisValueCount) {
    gamepad.AxisValues[key] = uint8_t(number);  // the adapter reports axes as single bytes
  } else {
    gamepad.ButtonMasks[key - kGamepadAxisValueCount] = number;
  }
}

bool HeaderName(TextView header, TextView& name) {
  if (header.length < 2) return false;
  const char* const close = FindChar(header.chars + 1, uint16_t(header.length - 1), ']');
  if (close == nullptr) return false;
  name = TextView{header.chars + 1, uint16_t(close - header.chars - 1)};
  return true;
}

bool ConfigLineReader::Open(TextView name) {
  section_ = ConfigSection::kNone;
  seenSections_ = 0;
  return file_.TextOpen(name);
}

bool ConfigLineReader::NextLine() {
  while (!file_.TextEof()) {
    file_.TextReadLine(raw_);
    if (raw_.Empty()) continue;
    if (raw_.cells[0] == '[') {
      StartSection(raw_.View());
    } else if (section_ != ConfigSection::kNone && TakeKeyLine()) {
      return true;
    }
  }
  return false;
}

TextView ConfigLineReader::CurrentValue() const {
  return TextView{raw_.cells + valueStart_, uint16_t(length_ - valueStart_)};
}

// The line in raw_ when it is the first line in its section of one of the section's keys: the
// key made capitals in place and the end trimmed.
bool ConfigLineReader::TakeKeyLine() {
  static_assert(kMaxSectionKeys + 1 <= 8 * kKeyBitBytes, "a seen bit for every key");
  const uint8_t searched = raw_.length <= kLongestKnownKey ? raw_.length : kLongestKnownKey + 1;
  const char* const equals = FindChar(raw_.cells, searched, '=');
  if (equals == nullptr) return false;
  const TextView key{raw_.cells, uint16_t(equals - raw_.cells)};
  for (uint16_t i = 0; i < key.length; ++i) raw_.cells[i] = UpperChar(raw_.cells[i]);
  const KnownSection& section = kKnownSections[uint8_t(section_)];
  const uint8_t index = KeyIndex(section, key);
  if (index == kNoKeyIndex) return false;
  const uint8_t bit = SeenBit(section, index);
  uint8_t& bits = seenKeys_[bit / 8];
  const uint8_t mask = uint8_t(1u << (bit % 8));
  if ((bits & mask) != 0) return false;
  bits = uint8_t(bits | mask);
  key_ = index;
  valueStart_ = uint8_t(key.length + 1);
  length_ = uint8_t(TrimText(raw_.View()).length);  // the line starts with the key: no blank
  return true;
}

// A header that names no known section, or one whose section came before, starts lines that
// no reader takes. A known name is short: only the start of the header can hold it.
void ConfigLineReader::StartSection(TextView header) {
  section_ = ConfigSection::kNone;
  for (uint8_t& bits : seenKeys_) bits = 0;
  constexpr uint8_t kLongestHeader = kLongestKnownSection + 2;  // the name in "[" and "]"
  if (header.length > kLongestHeader) header.length = kLongestHeader;
  TextView name;
  if (!HeaderName(header, name) || name.length == 0) return;
  const char first = UpperChar(name.chars[0]);
  for (uint8_t i = 0; i < kKnownSectionCount; ++i) {
    const char* const known = kKnownSections[i].name;
    if (first != known[0] || !SameIgnoringCase(name, View(known))) continue;
    const uint8_t bit = uint8_t(1u << i);
    if ((seenSections_ & bit) == 0) section_ = ConfigSection(i);
    seenSections_ = uint8_t(seenSections_ | bit);
    return;
  }
}

bool ConfigLineReader::Close() {
  const bool complete = !file_.TextReadFailed();
  file_.TextClose();
  return complete;
}
