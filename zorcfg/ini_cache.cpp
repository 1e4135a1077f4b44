// The INI engine's line cache: packed lines in a DOS block that grows by moving to a larger one.
#include "zorcfg/ini_cache.h"

#include <cstddef>  // offsetof
#include <cstring>  // memcpy, memmove, memset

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

void IniLineCache::ReadStart(uint16_t offset, uint8_t count, IniText& start) const {
  start.length = count;
  PcCopyFromFar(start.cells, At(uint16_t(offset + 1)), count);
}

void IniLineCache::ReadBlock(uint16_t offset, uint16_t count, uint8_t* to) const {
  PcCopyFromFar(to, At(offset), count);
}

// Bit 5 is left out of every character: it is what tells a small letter from its capital.
uint8_t IniLineCache::NameHash(TextView name) {
  uint8_t hash = 0;
  for (uint16_t i = 0; i < name.length; ++i) {
    hash = uint8_t((hash << 1 | hash >> 7) ^ (uint8_t(name.chars[i]) & 0xDF));
  }
  return hash;
}

// The first 255 characters of `text`: as much as a line holds.
TextView IniLineCache::CutLine(TextView text) {
  return TextView{text.chars,
                  text.length < IniText::kCapacity ? text.length : uint16_t(IniText::kCapacity)};
}

// Room for `size` more bytes of lines; false, with the cache unchanged, when it cannot grow.
bool IniLineCache::MakeRoom(uint16_t size) {
  const uint32_t needed = uint32_t(used_) + size;
  return needed <= capacity_ || Grow(needed);
}

bool IniLineCache::Insert(uint16_t offset, TextView text) {
  const TextView line = CutLine(text);
  const uint16_t size = uint16_t(1 + line.length);
  if (!MakeRoom(size)) return false;
  ++changes_;
  if (offset < used_) PcMoveFar(At(uint16_t(offset + size)), At(offset), uint16_t(used_ - offset));
  Put(offset, line);
  used_ = uint16_t(used_ + size);
  IndexInsertion(offset, size, line);
  return true;
}

static_assert(offsetof(IniText, cells) == 1, "a text is laid out as a cached line");

bool IniLineCache::Append(const IniText& line) {
  const uint16_t size = uint16_t(1 + line.length);
  if (!MakeRoom(size)) return false;
  ++changes_;
  PcCopyToFar(At(used_), &line, size);
  if (headersIndexed_ && IsHeaderLine(line.View())) IndexHeader(headerCount_, used_, line.View());
  used_ = uint16_t(used_ + size);
  return true;
}

// The cache needs room for both lines, as when the new one goes in before the old one goes:
// it grows, or fails to, just as that would. A line that is or becomes a header takes that way,
// so that the index gains or loses it.
bool IniLineCache::Replace(uint16_t offset, TextView old, TextView text) {
  const TextView line = CutLine(text);
  const uint16_t size = uint16_t(1 + line.length);
  const uint16_t oldSize = uint16_t(1 + old.length);
  if (IsHeaderLine(old) || IsHeaderLine(line)) {
    if (!Insert(offset, line)) return false;
    Remove(uint16_t(offset + size), uint16_t(offset + size + oldSize));
    return true;
  }
  if (!MakeRoom(size)) return false;
  ++changes_;
  const uint16_t end = uint16_t(offset + oldSize);
  if (size != oldSize) PcMoveFar(At(uint16_t(offset + size)), At(end), uint16_t(used_ - end));
  Put(offset, line);
  used_ = uint16_t(used_ - oldSize + size);
  if (headersIndexed_) MoveHeadersFrom(end, uint16_t(size - oldSize));
  return true;
}

bool IniLineCache::IsHeaderLine(TextView line) {
  return line.length > 0 && line.chars[0] == kHeaderMark;
}

// The length byte and the characters go over in one copy.
void IniLineCache::Put(uint16_t offset, TextView line) {
  char bytes[1 + IniText::kCapacity];
  bytes[0] = char(line.length);
  memcpy(bytes + 1, line.chars, line.length);
  PcCopyToFar(At(offset), bytes, uint16_t(1 + line.length));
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
  ClearChains();
}

// Every chain empty: all bytes 0xFF make every word kNoHeader.
void IniLineCache::ClearChains() {
  static_assert(kNoHeader == 0xFFFF, "a word of two 0xFF bytes");
  memset(firstWithHash_, 0xFF, sizeof firstWithHash_);
  memset(lastWithHash_, 0xFF, sizeof lastWithHash_);
}

// Puts the header at `position`, the last one chained so far, at the end of its hash's chain.
void IniLineCache::ChainHeader(uint16_t position) {
  const HeaderLine& header = headers_[position];
  if (header.nameLength == kNoName) return;  // names no section
  nextWithHash_[position] = kNoHeader;
  uint16_t& last = lastWithHash_[header.nameHash];
  if (last == kNoHeader) {
    firstWithHash_[header.nameHash] = position;
  } else {
    nextWithHash_[last] = position;
  }
  last = position;
}

// The chains made again from the index, after a header came or went before others.
void IniLineCache::ChainHeaders() {
  ClearChains();
  for (uint16_t i = 0; i < headerCount_; ++i) ChainHeader(i);
}

// The position in the index of the first header at or behind `offset`. Most changes are at the
// end of the cache, where a load appends every line, so the last header is asked first; any
// other offset is found by halving the index.
uint16_t IniLineCache::FirstHeaderFrom(uint16_t offset) const {
  if (headerCount_ == 0 || headers_[headerCount_ - 1].offset < offset) return headerCount_;
  uint16_t low = 0;                            // every header before it lies before `offset`
  uint16_t high = uint16_t(headerCount_ - 1);  // it lies at or behind `offset`
  while (low < high) {
    const uint16_t middle = uint16_t((low + high) / 2);
    if (headers_[middle].offset < offset) {
      low = uint16_t(middle + 1);
    } else {
      high = middle;
    }
  }
  return low;
}

// The lines from `offset` on moved back by `size` bytes; a new header takes its place among them.
void IniLineCache::IndexInsertion(uint16_t offset, uint16_t size, TextView line) {
  if (!headersIndexed_) return;
  const uint16_t position = MoveHeadersFrom(offset, size);
  if (IsHeaderLine(line)) IndexHeader(position, offset, line);
}

// The header `line` at `offset` takes `position` in the index, before those that lie behind it;
// the index goes off when it is full.
void IniLineCache::IndexHeader(uint16_t position, uint16_t offset, TextView line) {
  if (headerCount_ == kIndexedHeaders) {
    headersIndexed_ = 0;
    return;
  }
  memmove(&headers_[position + 1], &headers_[position],
          (headerCount_ - position) * sizeof headers_[0]);
  const char* const close = FindChar(line.chars + 1, uint16_t(line.length - 1), ']');
  const uint8_t nameLength = close != nullptr ? uint8_t(close - line.chars - 1) : kNoName;
  const uint8_t nameHash =
      nameLength != kNoName ? NameHash(TextView{line.chars + 1, nameLength}) : 0;
  headers_[position] = HeaderLine{offset, nameLength, nameHash};
  ++headerCount_;
  // A header appended behind all others joins its chain; one put before others moves them.
  if (position + 1 == headerCount_) {
    ChainHeader(position);
  } else {
    ChainHeaders();
  }
}

// The headers at or behind `offset` moved back by `by` bytes (forward when the difference wraps
// around); returns the position of the first of them.
uint16_t IniLineCache::MoveHeadersFrom(uint16_t offset, uint16_t by) {
  const uint16_t position = FirstHeaderFrom(offset);
  for (uint16_t i = position; i < headerCount_; ++i) {
    headers_[i].offset = uint16_t(headers_[i].offset + by);
  }
  return position;
}

// The headers from `offset` up to `end` are gone; those behind moved forward.
void IniLineCache::IndexRemoval(uint16_t offset, uint16_t end) {
  if (!headersIndexed_) return;
  const uint16_t first = FirstHeaderFrom(offset);
  const uint16_t behind = FirstHeaderFrom(end);
  const uint16_t size = uint16_t(end - offset);
  for (uint16_t i = behind; i < headerCount_; ++i) {
    headers_[first + i - behind] = HeaderLine{uint16_t(headers_[i].offset - size),
                                              headers_[i].nameLength, headers_[i].nameHash};
  }
  headerCount_ = uint16_t(headerCount_ - (behind - first));
  if (behind != first) ChainHeaders();
}

bool IniLineScan::Next() {
  if (next_ >= end_) return false;
  offset_ = next_;
  if (uint32_t(offset_ - blockStart_) + 1 > blockBytes_) Fill(offset_);
  uint16_t at = uint16_t(offset_ - blockStart_);
  const uint8_t length = block_[at];
  if (uint32_t(at) + 1 + length > blockBytes_) {
    Fill(offset_);
    at = 0;
  }
  line_ = TextView{reinterpret_cast<const char*>(block_ + at + 1), length};
  next_ = uint16_t(offset_ + 1 + length);
  return true;
}

void IniLineScan::Fill(uint16_t from) {
  const uint16_t rest = uint16_t(end_ - from);
  blockStart_ = from;
  blockBytes_ = rest < kBlockBytes ? rest : kBlockBytes;
  cache_.ReadBlock(from, blockBytes_, block_);
}
