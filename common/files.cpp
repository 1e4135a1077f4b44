// File existence and the buffered text-file reader.
#include "common/files.h"

namespace {

// Opens `name` with the read-only open mode and puts the program's mode back.
bool OpenForReading(TextView name, PcFile& file) {
  const uint8_t savedMode = PcFileMode();
  PcSetFileMode(kOpenReadOnly);
  const bool opened = PcOpenFile(name, file);
  PcSetFileMode(savedMode);
  return opened;
}

}  // namespace

bool FileExists(TextView name) {
  PcFile file;
  if (!OpenForReading(name, file)) return false;
  PcCloseFile(file);
  return true;
}

bool TextFile::TextOpen(TextView name) {
  TextClose();
  filled_ = next_ = 0;
  readFailed_ = 0;
  open_ = OpenForReading(name, file_) ? 1 : 0;
  ended_ = open_ ? 0 : 1;
  return open_ != 0;
}

bool TextFile::Refill() {
  uint16_t done = 0;
  if (!PcReadFile(file_, buffer_, kBufferSize, done)) {
    readFailed_ = 1;
    return false;
  }
  filled_ = uint8_t(done);
  next_ = 0;
  return done > 0;
}

bool TextFile::TextEof() {
  if (ended_) return true;
  if ((next_ == filled_ && !Refill()) || buffer_[next_] == uint8_t(kTextEnd)) ended_ = 1;
  return ended_ != 0;
}

bool TextFile::TextReadChar(char& c) {
  if (TextEof()) return false;
  c = char(buffer_[next_++]);
  return true;
}

// The buffered bytes are taken in one loop; TextEof is asked only when the buffer is used up or
// holds a Ctrl-Z, which it then takes as the end.
void TextFile::TextReadLine(Line& line) {
  line.Clear();
  while (!TextEof()) {
    while (next_ < filled_ && buffer_[next_] != uint8_t(kTextEnd)) {
      const char c = char(buffer_[next_++]);
      if (c == '\n') return;
      if (c != '\r') line.Append(c);
    }
  }
}

void TextFile::TextClose() {
  if (open_) PcCloseFile(file_);
  open_ = 0;
  ended_ = 1;
}
