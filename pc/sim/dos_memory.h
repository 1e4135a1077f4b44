// DOS's memory arena of the simulated PC: conventional memory handed out in blocks of paragraphs,
// each owned by a program run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class DosMemory {
 public:
  static constexpr int kFree = -1;

  // One free block from `first` up to (not including) segment `end`.
  DosMemory(uint16_t first, uint16_t end);

  // The first free block that is large enough, cut to size; 0 when none is.
  uint16_t Allocate(uint16_t paragraphs, int owner);
  // Frees the block at `segment` and merges it with free neighbours; false for no such block.
  bool Free(uint16_t segment);
  // Cuts the block at `segment` to `paragraphs` (never grows it) and frees the rest; its new size,
  // 0 for no such block.
  uint16_t Shrink(uint16_t segment, uint16_t paragraphs);
  // Frees every block of `owner`.
  void FreeAllOf(int owner);
  // Back to the one free block.
  void Reset();

 private:
  struct Block {
    uint16_t segment, paragraphs;
    int owner;
  };

  uint16_t first_, end_;
  std::vector<Block> blocks_;  // in address order, covering the arena
};

}  // namespace sim
