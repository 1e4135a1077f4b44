// The walk through a configuration file's lines and the key and name tests of its readers.
#include "common/config_lines.h"

#include <cstring>  // memcmp, strlen

#include "common/config_records.h"  // kNoDeviceName
#include "common/text.h"            // TrimText, TextBeginsWith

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

bool ConfigLineReader::Open(TextView name) {
  section_.Clear();
  return FileExists(name) && file_.TextOpen(name);
}

bool ConfigLineReader::NextLine() {
  while (!file_.TextEof()) {
    file_.TextReadLine(raw_);
    line_ = TrimText(raw_.View());
    if (line_.length == 0) continue;
    if (line_.chars[0] != '[') return true;
    // The header without its first and last character, whatever the last one is.
    const uint16_t innerLength = line_.length >= 2 ? uint16_t(line_.length - 2) : 0;
    section_.Assign(TrimText(TextView{line_.chars + 1, innerLength}));
  }
  return false;
}

bool ConfigLineReader::Close() {
  const bool complete = !file_.TextReadFailed();
  file_.TextClose();
  return complete;
}
