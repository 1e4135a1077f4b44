// The INI engine's line cache: the lines of one file packed into a DOS memory block outside the
// program's data segment, so that a large file never takes the heap that the screens need.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView

// A value, a key or a line of an INI file.
using IniText = BoundedString<255>;

// Lines are stored one after the other, each as its length byte followed by its characters, and
// found by their byte offset from the start. The block grows as lines are added, up to one
// segment: a file whose lines need more, or more than DOS can give, does not fit.
class IniLineCache {
 public:
  static constexpr uint16_t kLimitBytes = 0xFFF0;  // 4095 paragraphs, the most one segment holds

  IniLineCache() = default;
  IniLineCache(const IniLineCache&) = delete;
  IniLineCache& operator=(const IniLineCache&) = delete;

  // An empty cache in a new DOS block; false when DOS has no block for it.
  bool Open();
  // Gives the block back to DOS; the cache is closed.
  void Close();
  bool IsOpen() const { return segment_ != 0; }

  // The offset just behind the last line: where a line appended at the end goes.
  uint16_t End() const { return used_; }
  // Counts every opening, closing, insertion and removal: what was found in the cache still
  // stands while the count is the same.
  uint32_t Changes() const { return changes_; }
  // The offsets of the header lines (those that begin with kHeaderMark), in file order, kept
  // while there are at most kIndexedHeaders of them: a section lookup then reads the headers
  // only. Once a cache holds more, the index stays off until the cache is opened again. The
  // limit holds a library of a few hundred definitions; each header costs the data segment 6
  // bytes, which the screens' heap shares.
  static constexpr char kHeaderMark = '[';
  static constexpr uint16_t kIndexedHeaders = 255;
  // A header line of the index: its offset, the length of its name, the text between the "["
  // and the first "]" (kNoName when it has no "]"), and NameHash of the name, which tell most
  // lookups that it is not the header they seek without reading it.
  static constexpr uint8_t kNoName = 0xFF;
  struct HeaderLine {
    uint16_t offset;
    uint8_t nameLength;
    uint8_t nameHash;
  };
  // A byte worked out from a name's characters, the same for names that differ only in the
  // letter case of a to z (and for some others: a lookup compares the names it finds).
  static uint8_t NameHash(TextView name);
  bool HeadersIndexed() const { return headersIndexed_ != 0; }
  uint16_t HeaderCount() const { return headerCount_; }
  const HeaderLine& Header(uint16_t position) const { return headers_[position]; }
  // The indexed headers that have a name ("]") are chained by NameHash in file order, so that a
  // section lookup looks at the few that may name it: the position of the first with `hash`,
  // and of the one after `position` with its hash; kNoHeader when there is none.
  static constexpr uint16_t kNoHeader = 0xFFFF;
  uint16_t FirstWithHash(uint8_t hash) const { return firstWithHash_[hash]; }
  uint16_t NextWithHash(uint16_t position) const { return nextWithHash_[position]; }

  // Copies the first `count` characters of the line at `offset`, which has at least that many,
  // into `start`: a lookup reads what decides whether a line is the one sought, not all of it.
  void ReadStart(uint16_t offset, uint8_t count, IniText& start) const;
  // Copies `count` bytes of lines from `offset` on to `to`.
  void ReadBlock(uint16_t offset, uint16_t count, uint8_t* to) const;
  // Inserts `text` (cut to 255 characters) as a line at `offset`, moving the lines from there on
  // behind it; false, with the cache unchanged, when the cache cannot grow that far.
  bool Insert(uint16_t offset, TextView text);
  // Insert at End(), where a load puts every line: nothing moves, and every header lies before.
  // The line's length byte and characters go over to the block as they stand, in one copy.
  bool Append(const IniText& line);
  // Replaces the line at `offset`, whose text is `old`, by `text` (cut to 255 characters), moving
  // the lines behind it once; false, with the cache unchanged, when the cache cannot grow to
  // hold both lines.
  bool Replace(uint16_t offset, TextView old, TextView text);
  // Removes the lines from `offset` up to `end`.
  void Remove(uint16_t offset, uint16_t end);

 private:
  static TextView CutLine(TextView text);
  bool MakeRoom(uint16_t size);
  bool Grow(uint32_t needed);
  static bool IsHeaderLine(TextView line);
  void Put(uint16_t offset, TextView line);
  uint16_t FirstHeaderFrom(uint16_t offset) const;
  uint16_t MoveHeadersFrom(uint16_t offset, uint16_t by);
  void ChainHeader(uint16_t position);
  void ChainHeaders();
  void ClearChains();
  void IndexInsertion(uint16_t offset, uint16_t size, TextView line);
  void IndexHeader(uint16_t position, uint16_t offset, TextView line);
  void IndexRemoval(uint16_t offset, uint16_t end);
  void ClearIndex();
  FarPtr At(uint16_t offset) const { return FarPtr{offset, segment_}; }

  uint16_t segment_ = 0;   // the DOS block; 0 while the cache is closed
  uint16_t capacity_ = 0;  // bytes in the block
  uint16_t used_ = 0;      // bytes of lines, from the block's start
  uint32_t changes_ = 0;
  uint8_t headersIndexed_ = 1;
  uint16_t headerCount_ = 0;
  HeaderLine headers_[kIndexedHeaders] = {};
  uint16_t firstWithHash_[256] = {};
  uint16_t lastWithHash_[256] = {};
  uint16_t nextWithHash_[kIndexedHeaders] = {};
};

// The lines of a range of the cache one after the other, copied out a block at a time: a scan
// that looks at every line of a section makes one far copy per block, not one or two per line.
class IniLineScan {
 public:
  // The lines from `from` up to `end`, which lie at line boundaries.
  IniLineScan(const IniLineCache& cache, uint16_t from, uint16_t end)
      : cache_(cache), next_(from), end_(end) {}
  IniLineScan(const IniLineScan&) = delete;
  IniLineScan& operator=(const IniLineScan&) = delete;

  // Moves to the next line of the range; false when there is none.
  bool Next();
  // The offset of the line Next moved to, and its characters (valid until Next is called again).
  uint16_t Offset() const { return offset_; }
  TextView Line() const { return line_; }

 private:
  // Room for two lines of the longest kind: a block always holds at least the line it starts at.
  static constexpr uint16_t kBlockBytes = 512;
  void Fill(uint16_t from);

  const IniLineCache& cache_;
  uint16_t offset_ = 0;
  uint16_t next_;
  uint16_t end_;
  uint16_t blockStart_ = 0;  // where the block was copied from
  uint16_t blockBytes_ = 0;  // how many bytes it holds
  TextView line_{};
  uint8_t block_[kBlockBytes];
};
