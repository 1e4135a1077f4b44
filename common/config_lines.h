// The lines of zor.ini as the small readers of the programs see them: trimmed, by section, keyed.
#pragma once

#include <cstdint>  // fixed widths

#include "common/files.h"  // TextFile
#include "pc/pc.h"         // TextView

// True when `line` begins with `key` followed by "="; `rest` is then everything after the "=".
bool KeyRest(TextView line, const char* key, TextView& rest);

// A "NAME=" line names a device unless its value begins with "NONE" (so "NONEXISTENT" names
// none, and an empty name names one); then `named` becomes 1, and nothing sets it back to 0.
// True when the line is a "NAME=" line.
bool ReadNameLine(TextView line, uint8_t& named);

// The lines of a configuration file as its readers see them: each trimmed, empty lines skipped,
// headers taken as the name of the section that the following lines belong to.
class ConfigLineReader {
 public:
  ConfigLineReader() = default;
  ConfigLineReader(const ConfigLineReader&) = delete;  // the current line points into it
  ConfigLineReader& operator=(const ConfigLineReader&) = delete;

  // Opens `name` when it exists; false when it does not (or does not open).
  bool Open(TextView name);
  // Moves to the next line that is neither empty nor a header; false at the end of the file.
  bool NextLine();
  // Whether the current line lies in the section called exactly `name`. The section is the
  // trimmed header without its first and last character, empty before the first header.
  bool InSection(const char* name) const { return section_.Equals(name); }
  TextView CurrentLine() const { return line_; }
  // Closes the file; true when every read succeeded.
  bool Close();

 private:
  TextFile file_;
  TextFile::Line raw_;
  TextFile::Line section_{};
  TextView line_{raw_.cells, 0};  // the trimmed part of raw_
};
