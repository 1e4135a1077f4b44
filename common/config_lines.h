// The lines of zor.ini as the small readers of the programs see them: trimmed, by section, keyed.
#pragma once

#include <cstdint>  // fixed widths

#include "common/config_records.h"  // the key counts
#include "common/files.h"           // TextFile
#include "common/gamepad.h"         // GamepadDecoderState
#include "pc/pc.h"                  // TextView

// True when `line` begins with `key` followed by "="; `rest` is then everything after the "=".
bool KeyRest(TextView line, const char* key, TextView& rest);

// A "NAME=" line names a device unless its value begins with "NONE" (so "NONEXISTENT" names
// none, and an empty name names one); then `named` becomes 1, and nothing sets it back to 0.
// True when the line is a "NAME=" line.
bool ReadNameLine(TextView line, uint8_t& named);

// A reader's rule for the numbers of the section "GAMEPAD": true and `value` set for a valid text.
using GamepadNumberRule = bool (*)(TextView text, uint16_t& value);

// Applies a line of the section "GAMEPAD" that begins with one of the sixteen gamepad keys (the
// first that matches decides) to the axis values (their low 8 bits) and button masks, when
// `readNumber` takes its value. True when the line begins with a gamepad key.
bool ReadGamepadKeyLine(TextView line, GamepadDecoderState& gamepad, GamepadNumberRule readNumber);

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

  // Opens `name` when it exists; false when it does not (or does not open).
  bool Open(TextView name);
  // Moves to the next key line of one of its section's keys in a section that counts; false at
  // the end of the file.
  bool NextLine();
  // Whether the current line lies in the first section called `name`, one of the sections of
  // zor.ini (kLcdSection, kLineModeSection, kGamepadSection).
  bool InSection(const char* name) const;
  TextView CurrentLine() const { return line_; }
  // Closes the file; true when every read succeeded.
  bool Close();

 private:
  static constexpr uint8_t kNoSection = 0xFF;
  // A bit for each key of the current section: NAME and the section's own keys (at most the
  // gamepad keys).
  static constexpr uint8_t kKeyBitBytes = (1 + kGamepadKeyCount + 7) / 8;
  void StartSection(TextView header);
  bool TakeKeyLine();

  TextFile file_;
  TextFile::Line raw_;
  uint8_t section_ = kNoSection;      // index of the current section among the known ones
  uint8_t seenSections_ = 0;          // bit i: the known section i has had its header
  uint8_t seenKeys_[kKeyBitBytes]{};  // the keys met in the current section
  TextView line_{raw_.cells, 0};      // the key line in raw_
};
