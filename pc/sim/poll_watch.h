// Recognises a program that only polls: the same few reads, with the same answers, over and over.
#pragma once

#include <cstdint>

#include "pc/sim/scheduler.h"

namespace sim {

// What a pure read looked at: its kind in the top byte, an address, port or call below it.
enum class ReadKind : uint8_t {
  kMemoryByte = 1,
  kMemoryWord,
  kPort,
  kVector,
  kServiceCall,  // a BIOS or DOS function that declared it changes nothing
  kHandlerCall,  // a call of a sim-owned entry that declared it changes nothing
  kInterruptFlag,
};

constexpr uint32_t ReadOf(ReadKind kind, uint32_t where) {
  return uint32_t(kind) << 24 | (where & 0xFFFFFF);
}

// Between two happenings (an event, an interrupt delivered, any operation that is not a pure read)
// every pure read answers the same. A program whose last reads repeat with a short period, in what
// they read, what they got and the time between them, is therefore in a loop that cannot see
// anything new before the next happening: whole turns of it may be skipped.
//
// Note() is on every read's path and Restart() on every other operation's, so both are a few
// stores.
class PollWatch {
 public:
  // A pure read just done at `when`. True when the streak is long enough to look for a period.
  bool Note(uint32_t what, uint64_t value, Nanos when) {
    reads_[next_++ & kMask] = Read{what, value, when};
    ++streak_;
    return streak_ >= kShortestStreak && (streak_ & (kLookEvery - 1)) == 0;
  }
  // Anything else happened: what was read before may read differently now.
  void Restart() { streak_ = 0; }
  // The virtual time one turn of the loop takes, if the last reads are such a loop; else 0.
  Nanos TurnTime() const;

 private:
  struct Read {
    uint32_t what;
    uint64_t value;
    Nanos when;
  };
  // The read `back` places before the last one.
  const Read& Back(uint32_t back) const { return reads_[(next_ - 1 - back) & kMask]; }
  bool RepeatsWithPeriod(uint32_t period, uint32_t window, Nanos turn) const;

  static constexpr uint32_t kSize = 128;  // a power of two
  static constexpr uint32_t kMask = kSize - 1;
  static constexpr uint32_t kLongestPeriod = 16;  // reads in one turn of the loop
  static constexpr uint32_t kShortestWindow =
      32;  // reads that must repeat, and four turns at least
  static constexpr uint32_t kTurnsSeen = 4;
  static constexpr uint32_t kShortestStreak = 40;  // the shortest window and a few turns
  static constexpr uint32_t kLookEvery = 8;        // a power of two
  static_assert(kLongestPeriod * (kTurnsSeen + 1) <= kSize);

  Read reads_[kSize]{};
  uint32_t next_ = 0;
  uint32_t streak_ = 0;  // pure reads since the last happening
};

}  // namespace sim
