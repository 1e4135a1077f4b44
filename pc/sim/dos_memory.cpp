// DOS's memory arena of the simulated PC.
#include "pc/sim/dos_memory.h"

namespace sim {

DosMemory::DosMemory(uint16_t first, uint16_t end) : first_(first), end_(end) {
  Reset();
}

// The arena starts as a single free block and is only ever split or merged, so the blocks always
// add up to the range from `first_` to `end_`.
void DosMemory::Reset() {
  blocks_.assign(1, Block{first_, uint16_t(end_ - first_), kFree});
}

uint16_t DosMemory::Allocate(uint16_t paragraphs, int owner) {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& block = blocks_[i];
    if (block.owner != kFree || block.paragraphs < paragraphs) continue;
    // Copied now because the insert below may move the blocks and leave `block` dangling.
    const uint16_t segment = block.segment;
    if (block.paragraphs > paragraphs) {
      // Asking for 0x40 of 0x100 free paragraphs at 0x1000 leaves 0xC0 free at 0x1040.
      Block rest{uint16_t(segment + paragraphs), uint16_t(block.paragraphs - paragraphs), kFree};
      block.paragraphs = paragraphs;
      blocks_.insert(blocks_.begin() + long(i) + 1, rest);
    }
    // Indexed afresh, since `block` may no longer be valid after the insert.
    blocks_[i].owner = owner;
    return segment;
  }
  return 0;
}

bool DosMemory::Free(uint16_t segment) {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].segment != segment || blocks_[i].owner == kFree) continue;
    blocks_[i].owner = kFree;
    // The next block is merged first, while `i` still names the freed one. One neighbour on each
    // side is enough, as two free blocks never stay side by side.
    if (i + 1 < blocks_.size() && blocks_[i + 1].owner == kFree) {
      blocks_[i].paragraphs = uint16_t(blocks_[i].paragraphs + blocks_[i + 1].paragraphs);
      blocks_.erase(blocks_.begin() + long(i) + 1);
    }
    if (i > 0 && blocks_[i - 1].owner == kFree) {
      blocks_[i - 1].paragraphs = uint16_t(blocks_[i - 1].paragraphs + blocks_[i].paragraphs);
      blocks_.erase(blocks_.begin() + long(i));
    }
    return true;
  }
  return false;
}

uint16_t DosMemory::Shrink(uint16_t segment, uint16_t paragraphs) {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& block = blocks_[i];
    if (block.segment != segment || block.owner == kFree) continue;
    if (paragraphs >= block.paragraphs) return block.paragraphs;
    // The rest keeps its owner because Free passes over blocks that are already free; Free then
    // joins it to a free block behind it.
    const Block rest{uint16_t(segment + paragraphs), uint16_t(block.paragraphs - paragraphs),
                     block.owner};
    block.paragraphs = paragraphs;
    blocks_.insert(blocks_.begin() + long(i) + 1, rest);
    Free(rest.segment);
    return paragraphs;
  }
  return 0;
}

void DosMemory::FreeAllOf(int owner) {
  for (size_t i = 0; i < blocks_.size();) {
    if (blocks_[i].owner == owner) {
      Free(blocks_[i].segment);
      // Free may have erased the entry before this one and shifted the others, so the scan starts
      // again.
      i = 0;
    } else {
      ++i;
    }
  }
}

}  // namespace sim
