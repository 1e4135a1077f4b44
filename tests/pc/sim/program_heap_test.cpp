// One program's heap: first fit in 8-byte steps, merging, the releases that are refused.
#include "pc/sim/program_heap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProgramHeap, BlocksAreRoundedHandedOutFirstFitAndMergedWhenReleased) {
  std::vector<uint8_t> memory(0x2000);
  // Addresses count from the start of the memory: the heap covers 0x1000 up to but not including
  // 0x1100.
  sim::ProgramHeap heap(memory.data(), 0x1000, 0x100);
  EXPECT_EQ(heap.Allocate(13), 0x1000u);
  EXPECT_EQ(heap.Allocate(8), 0x1010u) << "13 bytes take 16";
  EXPECT_EQ(heap.Allocate(0x40), 0x1018u);
  // The three blocks take 0x10 + 0x08 + 0x40 = 0x58 bytes.
  EXPECT_EQ(heap.LargestFree(), 0x100u - 0x58u);
  EXPECT_EQ(heap.Release(0x1010, 8), sim::ProgramHeap::Released::kDone);
  EXPECT_EQ(heap.Allocate(0x20), 0x1058u) << "the 8-byte hole is too small";
  EXPECT_EQ(heap.Allocate(5), 0x1010u) << "a block that fits takes the hole";
  // The bytes held went from 0x58 down to 0x50, then up to 0x70 and 0x78. Reusing the hole adds
  // its 8 bytes only once.
  EXPECT_EQ(heap.HighWater(), 0x78u);
  const struct {
    uint32_t start;
    uint16_t size;
  } blocks[] = {{0x1000, 13}, {0x1010, 5}, {0x1058, 0x20}};
  // The sizes are those asked for, 13 and 5, and not the rounded ones; Release rounds them again
  // in the same way.
  for (const auto& block : blocks) {
    EXPECT_EQ(heap.Release(block.start, block.size), sim::ProgramHeap::Released::kDone);
  }
  // The last block has free space on both sides, so its release has to join with the one before
  // and the one after.
  EXPECT_EQ(heap.Release(0x1018, 0x40), sim::ProgramHeap::Released::kDone);
  EXPECT_EQ(heap.LargestFree(), 0x100u) << "merged into one again";
  // One byte more than the whole heap gives an empty result, not an error.
  EXPECT_EQ(heap.Allocate(0x101), std::nullopt);
}

TEST(ProgramHeap, ReleasesOutsideTheHeapOrOfFreeBytesAreRefused) {
  std::vector<uint8_t> memory(0x2000);
  sim::ProgramHeap heap(memory.data(), 0x1000, 0x100);
  const uint32_t block = *heap.Allocate(16);
  const struct {
    const char* name;
    uint32_t start;
    uint16_t size;
    sim::ProgramHeap::Released result;
  } cases[] = {
      {"before the heap", 0x0FF8, 8, sim::ProgramHeap::Released::kOutside},
      {"running past its end", 0x10F8, 16, sim::ProgramHeap::Released::kOutside},
      {"never handed out", 0x1040, 8, sim::ProgramHeap::Released::kTwice},
      {"the block", block, 16, sim::ProgramHeap::Released::kDone},
      {"the block again", block, 16, sim::ProgramHeap::Released::kTwice},
  };
  // The order matters: the block is released once with success, and only then is its second
  // release refused. The first case ends exactly where the heap begins, and the second runs 8
  // bytes past 0x1100.
  for (const auto& c : cases) {
    EXPECT_EQ(heap.Release(c.start, c.size), c.result) << c.name;
  }
}

}  // namespace
