// The lines of zor.ini as the small readers of the programs see them: trimmed, by section, keyed.
#pragma once

#include <cstdint>  // fixed widths

#include "common/config_records.h"  // the key counts
#include "common/files.h"           // TextFile
#include "common/gamepad.h"         // GamepadDecoderState
#include "pc/pc.h"                  // TextView

// The sections of zor.ini that its small readers take.
enum class ConfigSection : uint8_t { kLcd, kLineMode, kGamepad, kNone };

// A key of a section, as its readers get it: the key's index among the section's own keys
// (kLcdKeys, kLineKeys, kGamepadKeys), or one of these two.
constexpr uint8_t kNameKeyIndex = 0xFE;  // NAME, in the sections that name a device
constexpr uint8_t kNoKeyIndex = 0xFF;    // none of the section's keys

// The key of `line` in `section`: the text before the line's first "=", letter case included,
// as one of the section's keys (see above); kNoKeyIndex for a line without "=". `value` is then
// everything after the "=".
uint8_t LineKey(TextView line, ConfigSection section, TextView& value);

// A NAME value names a device unless it begins with "NONE" (so "NONEXISTENT" names none, and an
// empty name names one); then `named` becomes 1, and nothing sets it back to 0.
void ReadNameValue(TextView value, uint8_t& named);

// A reader's rule for the numbers of the section "GAMEPAD": true and `value` set for a valid text.
using GamepadNumberRule = bool (*)(TextView text, uint16_t& value);

// Applies the value of gamepad key `key` (an index of kGamepadKeys) to the axis values (their low
// 8 bits) and button masks, when `readNumber` takes it.
void ReadGamepadKeyValue(uint8_t key, TextView value, GamepadDecoderState& gamepad,
                         GamepadNumberRule readNumber);

// The name that a header line gives its section, by the configuration program's rule: the text
// between the "[" and the first "]", blanks included; false when the line has no "]".
bool HeaderName(TextView header, TextView& name);

// The lines of zor.ini as its readers see them, found as the configuration program finds them,
// so that one file means one configuration for every program:
// - a line whose first character is "[" is a header; it names its section up to its first "]"
//   (a comment may follow), without regard to letter case; only the first section of a name
//   counts, a later one of the same name is left over and ignored;
// - a key line is a line with "="; its key is everything before the first "=", blanks
//   included, found without regard to letter case; only the first line of a key in its section
//   counts.
// The readers get the key lines of their section's keys (NAME and the LCD keys in "LCD", the
// line-mode keys in "LCDCFG", NAME and the gamepad keys in "GAMEPAD"), each with its key in
// capitals and without the blanks and control characters at its end.
class ConfigLineReader {
 public:
  ConfigLineReader() = default;
  ConfigLineReader(const ConfigLineReader&) = delete;  // the current line points into it
  ConfigLineReader& operator=(const ConfigLineReader&) = delete;

  // Opens `name`; false when it does not open (a missing file, say).
  bool Open(TextView name);
  // Moves to the next key line of one of its section's keys in a section that counts; false at
  // the end of the file.
  bool NextLine();
  // The section of the current line, the first section of its name in the file.
  ConfigSection CurrentSection() const { return section_; }
  TextView CurrentLine() const { return TextView{raw_.cells, length_}; }
  // The current line's key as LineKey gives it, and what follows its "=".
  uint8_t CurrentKey() const { return key_; }
  TextView CurrentValue() const;
  // Closes the file; true when every read succeeded.
  bool Close();

 private:
  // A bit for each key of the current section: the section's own keys (at most the gamepad
  // keys), then NAME.
  static constexpr uint8_t kKeyBitBytes = (kGamepadKeyCount + 1 + 7) / 8;
  void StartSection(TextView header);
  bool TakeKeyLine();

  TextFile file_;
  TextFile::Line raw_;
  ConfigSection section_ = ConfigSection::kNone;
  uint8_t seenSections_ = 0;          // bit i: the known section i has had its header
  uint8_t seenKeys_[kKeyBitBytes]{};  // the keys met in the current section
  uint8_t length_ = 0;                // of the current line in raw_, its end trimmed
  uint8_t valueStart_ = 0;            // where the current line's value begins in raw_
  uint8_t key_ = kNoKeyIndex;         // of the current line
};
