// File existence and the buffered text-file reader.
#include "common/files.h"

#include <cstring>  // memcpy

#include "common/find_char.h"  // FindChar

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
  atTextEnd_ = 0;
  readFailed_ = 0;
  open_ = OpenForReading(name, file_) ? 1 : 0;
  ended_ = open_ ? 0 : 1;
  return open_ != 0;
}

// The bytes before a Ctrl-Z count; false when there are none.
bool TextFile::Refill() {
  uint16_t done = 0;
  if (!PcReadFile(file_, buffer_, kBufferSize, done)) {
    readFailed_ = 1;
    return false;
  }
  filled_ = uint8_t(done);
  next_ = 0;
  const char* const text = reinterpret_cast<const char*>(buffer_);
  const char* const textEnd = FindChar(text, filled_, kTextEnd);
  if (textEnd != nullptr) {
    atTextEnd_ = 1;  // the file ends there: nothing is read after it
    filled_ = uint8_t(textEnd - text);
  }
  return filled_ > 0;
}

// Once the end is reached nothing is buffered (next_ == filled_), so that a byte still in the
// buffer alone tells that the file goes on.
bool TextFile::TextEof() {
  if (next_ == filled_ && !ended_ && (atTextEnd_ || !Refill())) ended_ = 1;
  return ended_ != 0;
}

// A buffered byte is handed out at once: the end is only ever reached with none left.
bool TextFile::TextReadChar(char& c) {
  if (next_ == filled_ && TextEof()) return false;
  c = char(buffer_[next_++]);
  return true;
}

// Each stretch of the buffer up to a line feed or a carriage return is found with one search and
// taken in one block copy; TextEof is asked only when the buffer is used up, and refills it.
void TextFile::TextReadLine(Line& line) {
  line.Clear();
  while (next_ < filled_ || !TextEof()) {
    const char* const start = reinterpret_cast<const char*>(buffer_ + next_);
    const uint8_t available = uint8_t(filled_ - next_);
    const char* const stop = FindEitherChar(start, available, '\r', '\n');
    const uint8_t run = stop != nullptr ? uint8_t(stop - start) : available;
    const uint8_t room = uint8_t(kLineCapacity - line.length);
    const uint8_t kept = run < room ? run : room;  // the rest of a long line is dropped
    memcpy(line.cells + line.length, start, kept);
    line.length = uint8_t(line.length + kept);
    next_ = uint8_t(next_ + run);
    if (stop == nullptr) continue;
    // The line ends at its line feed; a carriage return is dropped, and one right before the
    // line feed (most often) ends the line with it. A carriage return at the end of the buffer
    // is followed by whatever the next refill brings.
    ++next_;
    if (*stop == '\n') return;
    if (next_ < filled_ && buffer_[next_] == '\n') {
      ++next_;
      return;
    }
  }
}

void TextFile::TextClose() {
  if (open_) PcCloseFile(file_);
  open_ = 0;
  ended_ = 1;
  next_ = filled_;  // what is still buffered is not read
}
