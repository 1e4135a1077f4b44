// The INI engine's line cache: packed lines in a DOS block that grows by moving to a larger one.
#include "zorcfg/ini_cache.h"

#include <cstring>  // memcpy, memmove

#include "common/find_char.h"  // FindChar

namespace {

constexpr uint16_t kFirstCapacity = 1024;  // bytes: a small zor.ini fits without growing
constexpr uint16_t kParagraphBytes = 16;

uint16_t ParagraphsFor(uint16_t bytes) {
  return uint16_t((uint32_t(bytes) + kParagraphBytes - 1) / kParagraphBytes);
}

}  // namespace

bool IniLineCache::Open() {
  Close();
  ++changes_;
  segment_ = PcAllocateBlock(ParagraphsFor(kFirstCapacity));
  if (segment_ == 0) return false;
  capacity_ = kFirstCapacity;
  used_ = 0;
  ClearIndex();
  return true;
}

void IniLineCache::Close() {
  ++changes_;
  if (segment_ != 0) PcFreeBlock(segment_);
  segment_ = 0;
  capacity_ = 0;
  used_ = 0;
  ClearIndex();
}

uint16_t IniLineCache::Read(uint16_t offset, IniText& line) const {
  PcCopyFromFar(&line.length, At(offset), 1);
  PcCopyFromFar(line.cells, At(uint16_t(offset + 1)), line.length);
  return uint16_t(offset + 1 + line.length);
}

void IniLineCache::ReadStart(uint16_t offset, uint8_t count, IniText& start) const {
  start.length = count;
  PcCopyFromFar(start.cells, At(uint16_t(offset + 1)), count);
}

// The length byte and the first character in one word read: no line is empty (every line the
// engine stores holds at least a key's "=" or a header's "["), so the word lies inside the lines.
uint16_t IniLineCache::Skim(uint16_t offset, char& first) const {
  const uint16_t start = PcPeekWord(segment_, offset);
  const uint8_t length = LowByte(start);
  first = length > 0 ? char(HighByte(start)) : '\0';
  return uint16_t(offset + 1 + length);
}

bool IniLineCache::Insert(uint16_t offset, TextView text) {
  const uint8_t length =
      text.length < IniText::kCapacity ? uint8_t(text.length) : IniText::kCapacity;
  const uint16_t size = uint16_t(1 + length);
  if (uint32_t(used_) + size > capacity_ && !Grow(uint32_t(used_) + size)) return false;
  ++changes_;
  if (offset < used_) PcMoveFar(At(uint16_t(offset + size)), At(offset), uint16_t(used_ - offset));
  // The length byte and the characters go over in one copy.
  char line[1 + IniText::kCapacity];
  line[0] = char(length);
  memcpy(line + 1, text.chars, length);
  PcCopyToFar(At(offset), line, size);
  used_ = uint16_t(used_ + size);
  IndexInsertion(offset, size, TextView{text.chars, length});
  return true;
}

void IniLineCache::Remove(uint16_t offset, uint16_t end) {
  ++changes_;
  IndexRemoval(offset, end);
  PcMoveFar(At(offset), At(end), uint16_t(used_ - end));
  used_ = uint16_t(used_ - (end - offset));
}

// Twice the room, or what is needed if that is more, in a new block; the lines move over and the
// old block goes back to DOS. A failure leaves the cache where it was.
bool IniLineCache::Grow(uint32_t needed) {
  if (needed > kLimitBytes) return false;
  uint32_t capacity = uint32_t(capacity_) * 2;
  if (capacity < needed) capacity = needed;
  if (capacity > kLimitBytes) capacity = kLimitBytes;
  const uint16_t segment = PcAllocateBlock(ParagraphsFor(uint16_t(capacity)));
  if (segment == 0) return false;
  PcMoveFar(FarPtr{0, segment}, At(0), used_);
  PcFreeBlock(segment_);
  segment_ = segment;
  capacity_ = uint16_t(capacity);
  return true;
}

void IniLineCache::ClearIndex() {
  headersIndexed_ = 1;
  headerCount_ = 0;
}

// The position in the index of the first header at or behind `offset`. The search runs from the
// last header back: most changes are at the end of the cache, where a load appends every line.
uint8_t IniLineCache::FirstHeaderFrom(uint16_t offset) const {
  uint8_t position = headerCount_;
  while (position > 0 && headers_[position - 1].offset >= offset) --position;
  return position;
}

// The lines from `offset` on moved back by `size` bytes; a new header takes its place among them.
void IniLineCache::IndexInsertion(uint16_t offset, uint16_t size, TextView line) {
  if (!headersIndexed_) return;
  const uint8_t position = FirstHeaderFrom(offset);
  for (uint8_t i = position; i < headerCount_; ++i) {
    headers_[i].offset = uint16_t(headers_[i].offset + size);
  }
  if (line.length == 0 || line.chars[0] != kHeaderMark) return;
  if (headerCount_ == kIndexedHeaders) {
    headersIndexed_ = 0;
    return;
  }
  memmove(&headers_[position + 1], &headers_[position],
          (headerCount_ - position) * sizeof headers_[0]);
  const char* const close = FindChar(line.chars + 1, uint16_t(line.length - 1), ']');
  const uint8_t nameLength = close != nullptr ? uint8_t(close - line.chars - 1) : kNoName;
  const char nameFirst = nameLength != kNoName && nameLength > 0 ? line.chars[1] : '\0';
  headers_[position] = HeaderLine{offset, nameLength, nameFirst};
  ++headerCount_;
}

// The headers from `offset` up to `end` are gone; those behind moved forward.
void IniLineCache::IndexRemoval(uint16_t offset, uint16_t end) {
  if (!headersIndexed_) return;
  const uint8_t first = FirstHeaderFrom(offset);
  const uint8_t behind = FirstHeaderFrom(end);
  const uint16_t size = uint16_t(end - offset);
  for (uint8_t i = behind; i < headerCount_; ++i) {
    headers_[first + i - behind] = HeaderLine{uint16_t(headers_[i].offset - size),
                                              headers_[i].nameLength, headers_[i].nameFirst};
  }
  headerCount_ = uint8_t(headerCount_ - (behind - first));
}
