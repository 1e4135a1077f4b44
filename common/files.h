// File existence and the buffered text-file reader that the configuration readers share.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // PcFile, TextView

// True when `name` opens for reading: false for a missing file, a bad path, a directory and a
// file that DOS refuses to open. The program's file-open mode is the same afterwards.
bool FileExists(TextView name);

// A text file read one character at a time through a buffer of its own. The file ends at the end
// of its data or at a Ctrl-Z. A failed read counts as the end of the file and is remembered, so
// that a caller can tell a complete read from a partial one.
class TextFile {
 public:
  static constexpr uint8_t kLineCapacity = 255;
  using Line = BoundedString<kLineCapacity>;

  // Opens `name` read-only, whatever the program's file-open mode is (which stays as it was).
  bool TextOpen(TextView name);
  // The next character; false at the end of the file.
  bool TextReadChar(char& c);
  // Characters up to a line feed or the end of the file, every carriage return dropped. The first
  // 255 are kept; the rest of a longer line is read and dropped.
  void TextReadLine(Line& line);
  bool TextEof();
  void TextClose();
  bool TextReadFailed() const { return readFailed_ != 0; }

 private:
  static constexpr uint8_t kBufferSize = 128;
  bool Refill();

  PcFile file_{0};
  uint8_t buffer_[kBufferSize];
  uint8_t filled_ = 0;      // bytes in the buffer before a Ctrl-Z
  uint8_t next_ = 0;        // the next of them to hand out
  uint8_t atTextEnd_ = 0;   // a Ctrl-Z follows the buffered bytes
  uint8_t open_ = 0;        // the file is open
  uint8_t ended_ = 1;       // the end (or a Ctrl-Z, or a failed read) has been reached
  uint8_t readFailed_ = 0;  // a read failed
};
