// The heap of one program run, in its share of the simulated memory.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

// Under AddressSanitizer the free parts of every program's heap are poisoned, so that a read or a
// write outside its heap blocks is reported where it happens; MarkUsable makes a range of the
// simulated memory valid again (a block DOS takes back). Without the sanitizer both do nothing.
void MarkFree(uint8_t* start, uint32_t size);
void MarkUsable(uint8_t* start, uint32_t size);

// First-fit blocks rounded to 8 bytes, from a free list sorted by address.
class ProgramHeap {
 public:
  enum class Released { kDone, kOutside, kTwice };

  ProgramHeap() = default;
  // The heap of `size` bytes from linear address `start` of `memory`, all of it free.
  ProgramHeap(uint8_t* memory, uint32_t start, uint32_t size);

  // The linear address of a new block; nothing when no free part is large enough.
  std::optional<uint32_t> Allocate(uint16_t size);
  Released Release(uint32_t start, uint16_t size);
  uint32_t LargestFree() const;
  uint32_t HighWater() const { return highWater_; }  // the most handed out at once, as rounded

 private:
  struct Chunk {
    uint32_t start, size;
  };

  uint8_t* memory_ = nullptr;
  uint32_t start_ = 0, end_ = 0;
  std::vector<Chunk> free_;
  uint32_t inUse_ = 0;
  uint32_t highWater_ = 0;
};

}  // namespace sim
