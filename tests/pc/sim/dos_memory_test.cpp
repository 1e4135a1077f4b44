// DOS's memory arena: blocks handed out first-fit, freed and merged, cut for residency.
#include "pc/sim/dos_memory.h"

#include <gtest/gtest.h>

namespace {

TEST(DosMemory, BlocksAreHandedOutFirstFitAndMergedWhenFreed) {
  sim::DosMemory arena(0x0100, 0x1100);  // 1000h paragraphs
  const uint16_t a = arena.Allocate(0x100, 1);
  const uint16_t b = arena.Allocate(0x200, 2);
  const uint16_t c = arena.Allocate(0x300, 1);
  EXPECT_EQ(a, 0x0100);
  EXPECT_EQ(b, 0x0200);
  EXPECT_EQ(c, 0x0400);
  EXPECT_EQ(arena.Allocate(0x1000, 3), 0) << "nothing that large is left";
  EXPECT_TRUE(arena.Free(b));
  EXPECT_FALSE(arena.Free(b)) << "a free block is no block to free";
  EXPECT_FALSE(arena.Free(0x0250)) << "nor is the middle of one";
  // The hole left by b spans 200h to 3FFh, so the 80h paragraphs come from its start, though far
  // more is free behind c.
  EXPECT_EQ(arena.Allocate(0x80, 3), 0x0200) << "the first hole that fits";
  arena.FreeAllOf(1);
  arena.FreeAllOf(3);
  // The request equals the whole arena, so it needs one single hole with no paragraph lost to
  // bookkeeping.
  EXPECT_EQ(arena.Allocate(0x1000, 4), 0x0100) << "every free neighbour merged again";
}

TEST(DosMemory, ShrinkCutsABlockAndFreesTheRest) {
  sim::DosMemory arena(0x0100, 0x1100);
  const uint16_t block = arena.Allocate(0x800, 1);
  const uint16_t after = arena.Allocate(0x100, 2);
  EXPECT_EQ(arena.Shrink(block, 0x900), 0x800) << "never grown";
  EXPECT_EQ(arena.Shrink(block, 0x200), 0x200);
  EXPECT_EQ(arena.Shrink(0x0150, 0x10), 0) << "no block starts there";
  // The block now ends at 300h and the next one starts at 900h, so 600h paragraphs fit exactly.
  EXPECT_EQ(arena.Allocate(0x600, 3), 0x0300) << "the cut-off part is free";
  arena.Free(after);
  // Two blocks are still allocated here; Reset drops them without a Free.
  arena.Reset();
  EXPECT_EQ(arena.Allocate(0x1000, 1), 0x0100);
}

}  // namespace
