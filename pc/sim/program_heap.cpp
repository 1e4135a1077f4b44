// The heap of one program run, in its share of the simulated memory.
#include "pc/sim/program_heap.h"

#include <sanitizer/asan_interface.h>  // the poisoning macros do nothing without AddressSanitizer

#include <algorithm>
#include <iterator>

namespace sim {

// Hands out parts of one memory range in multiples of 8 bytes. Allocate cuts from the front of the
// first free chunk that fits; Release puts a block back in address order, which lets it check just
// the two neighbours for overlap and join those that touch. Both keep the sanitizer's marks in
// step with the list.
void MarkFree(uint8_t* start, uint32_t size) {
  ASAN_POISON_MEMORY_REGION(start, size);
}

void MarkUsable(uint8_t* start, uint32_t size) {
  ASAN_UNPOISON_MEMORY_REGION(start, size);
}

namespace {
uint32_t Rounded(uint16_t size) {
  // A size of 13 becomes 20, then 16; 65535 gives 65536, which needs the 32-bit result.
  return (uint32_t(size) + 7) & ~7u;
}
}  // namespace

ProgramHeap::ProgramHeap(uint8_t* memory, uint32_t start, uint32_t size)
    : memory_(memory), start_(start), end_(start + size), free_{Chunk{start, size}} {
  MarkFree(memory_ + start, size);
}

std::optional<uint32_t> ProgramHeap::Allocate(uint16_t size) {
  const uint32_t rounded = Rounded(size);
  for (size_t i = 0; i < free_.size(); ++i) {
    Chunk& chunk = free_[i];
    if (chunk.size < rounded) continue;
    const uint32_t start = chunk.start;
    chunk.start += rounded;
    chunk.size -= rounded;
    if (chunk.size == 0) free_.erase(free_.begin() + long(i));
    inUse_ += rounded;
    highWater_ = std::max(highWater_, inUse_);
    MarkUsable(memory_ + start, size);  // the bytes asked for, not the rounding
    return start;
  }
  return std::nullopt;
}

// Blocks carry no record of their size, so the caller must pass the size it asked for.
ProgramHeap::Released ProgramHeap::Release(uint32_t start, uint16_t size) {
  const uint32_t rounded = Rounded(size);
  if (start < start_ || start + rounded > end_) return Released::kOutside;
  auto at = std::lower_bound(free_.begin(), free_.end(), start,
                             [](const Chunk& c, uint32_t s) { return c.start < s; });
  // Overlap with the chunk at or after `start`, or with the one before it, means part of the block
  // is already free.
  if ((at != free_.end() && start + rounded > at->start) ||
      (at != free_.begin() && std::prev(at)->start + std::prev(at)->size > start)) {
    return Released::kTwice;
  }
  at = free_.insert(at, Chunk{start, rounded});
  inUse_ -= rounded;
  MarkFree(memory_ + start, rounded);
  // The following chunk is joined first: erasing behind `at` keeps it valid, and the preceding
  // chunk can then absorb the sum.
  if (std::next(at) != free_.end() && at->start + at->size == std::next(at)->start) {
    at->size += std::next(at)->size;
    free_.erase(std::next(at));
  }
  if (at != free_.begin() && std::prev(at)->start + std::prev(at)->size == at->start) {
    std::prev(at)->size += at->size;
    free_.erase(at);
  }
  return Released::kDone;
}

uint32_t ProgramHeap::LargestFree() const {
  uint32_t largest = 0;
  for (const Chunk& chunk : free_) largest = std::max(largest, chunk.size);
  return largest;
}

}  // namespace sim
