// The simulated PC's DOS: time inside its calls, ticks while InDOS is set, the prompt's wait.
#include "pc/sim/dos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/sim/bios.h"
#include "pc/sim/machine.h"

namespace {

using sim::kMillisecond;

// Timer and idle hooks that record the InDOS flag each time they run.
struct InDosWatcher {
  FarPtr previousTimer{0, 0};
  std::vector<uint8_t> inDosAtTicks;
  int idleCalls = 0;
  // Starts at FFh, a value neither state of the flag has, so an idle hook that never ran can't
  // pass for one that saw 0 or 1.
  uint8_t inDosAtIdle = 0xFF;
  // Records the flag before chaining, so the value is the one the interrupted code left. The
  // earlier handler must still run, since on a PC it counts the tick and acknowledges the
  // interrupt.
  static void Tick(void* self, Regs& regs) {
    auto& me = *static_cast<InDosWatcher*>(self);
    me.inDosAtTicks.push_back(sim::Machine::Current().Dos().InDos());
    PcCallAsInterrupt(me.previousTimer, regs);
  }
  static void Idle(void* self, Regs& /*regs*/) {
    auto& me = *static_cast<InDosWatcher*>(self);
    ++me.idleCalls;
    me.inDosAtIdle = sim::Machine::Current().Dos().InDos();
  }
  // The old timer vector has to be saved before it is replaced, or Tick would chain to itself.
  // Both entries carry this object's address, so it must stay in place while they are installed.
  void Hook() {
    previousTimer = PcGetVector(0x08);
    PcSetVector(0x08, PcHandlerEntry(&InDosWatcher::Tick, this));
    PcSetVector(0x28, PcHandlerEntry(&InDosWatcher::Idle, this));
  }
  void Main() {}
};

TEST(SimDos, FileCallsTakeTimeAndTicksLandInsideThemWithInDosSet) {
  sim::Machine pc;
  pc.Dos().Files().Put("DATA.TXT", std::string(512, 'x'));
  InDosWatcher& watcher = pc.Begin<InDosWatcher>("");
  watcher.Hook();
  const sim::Nanos start = pc.Now();
  // With the caller's interrupts off, a tick can be taken only where DOS turns them on. That is
  // why each recorded flag must be 1.
  PcDisableInterrupts();  // DOS enables them itself while it works
  while (pc.Now() - start < 300 * kMillisecond) {
    PcFile file{};
    char buffer[512];
    uint16_t done = 0;
    ASSERT_TRUE(PcOpenFile(TextView{"DATA.TXT", 8}, file));
    const sim::Nanos before = pc.Now();
    ASSERT_TRUE(PcReadFile(file, buffer, sizeof buffer, done));
    ASSERT_GE(pc.Now() - before, 10 * sim::kMicrosecond) << "a read takes its time";
    ASSERT_TRUE(PcCloseFile(file));
  }
  EXPECT_FALSE(pc.InterruptsEnabled()) << "the caller's flag comes back";
  PcEnableInterrupts();
  // Ticks come about every 55 ms, so 300 ms hold at least five. This count also keeps the next
  // check from passing on an empty list.
  EXPECT_GE(watcher.inDosAtTicks.size(), 5u);
  EXPECT_EQ(watcher.inDosAtTicks, std::vector<uint8_t>(watcher.inDosAtTicks.size(), 1))
      << "every tick landed inside a file call";
  EXPECT_EQ(pc.Dos().InDos(), 0);
  pc.End();
}

TEST(SimDos, PendingTickIsTakenInsideTheNextDosCall) {
  sim::Machine pc;
  InDosWatcher& watcher = pc.Begin<InDosWatcher>("");
  watcher.Hook();
  PcDisableInterrupts();
  // Aims just past the next tick. The distance is at most one tick, about 55 million nanoseconds,
  // which fits 32 bits.
  const uint32_t tickDue = uint32_t(pc.Bios().TickTime(1) - pc.Now()) + 1000;
  pc.Spend(tickDue);  // the timer's request is up, the CPU does not take it
  ASSERT_TRUE(watcher.inDosAtTicks.empty());
  Regs regs{};
  regs.ax = 0x3000;  // DOS version
  PcInterrupt(0x21, regs);
  // One element of value 1: the pending tick was delivered once, after DOS had raised its flag.
  EXPECT_EQ(watcher.inDosAtTicks, std::vector<uint8_t>{1});
  EXPECT_FALSE(pc.InterruptsEnabled());
  PcEnableInterrupts();
  pc.End();
}

TEST(SimDos, PromptWaitsInsideDosAndIssuesTheIdleInterrupt) {
  sim::Machine pc;
  InDosWatcher& watcher = pc.Begin<InDosWatcher>("");
  watcher.Hook();
  pc.Dos().WaitAtPrompt(500 * kMillisecond);
  EXPECT_EQ(watcher.idleCalls, 500) << "once a millisecond";
  EXPECT_EQ(watcher.inDosAtIdle, 1);
  // 500 ms divided by about 55 ms gives nine full ticks.
  EXPECT_GE(watcher.inDosAtTicks.size(), 9u);
  EXPECT_EQ(watcher.inDosAtTicks, std::vector<uint8_t>(watcher.inDosAtTicks.size(), 1));
  EXPECT_EQ(pc.Dos().InDos(), 0) << "lowered when the wait ends";
  pc.End();
}

// A program without hooks, for tests that only need one running while they make the calls
// themselves.
struct Host {
  void Main() {}
};

TEST(SimDos, DosBlocksHoldFarDataOutsideTheProgramAndRunOut) {
  sim::Machine pc;
  pc.Begin<Host>("");
  const uint16_t segment = PcAllocateBlock(0x100);
  ASSERT_NE(segment, 0);
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  PcCopyToFar(FarPtr{0x10, segment}, bytes, 6);
  // One segment up is 16 bytes on, so offset 5 there is offset 15h of the block, where the sixth
  // byte went.
  EXPECT_EQ(PcPeekByte(uint16_t(segment + 1), 5), 6);
  // The bytes from 10h become 1 2 1 2 3 4. A plain ascending copy would overwrite 3 and 4 before
  // reading them and leave 1 2 1 2 1 2.
  PcMoveFar(FarPtr{0x12, segment}, FarPtr{0x10, segment}, 4);  // overlapping, upwards
  // Moves 1 2 1 down to 0Fh. The bytes from 12h on keep 1 2 3 4, which gives the expected seven.
  PcMoveFar(FarPtr{0x0F, segment}, FarPtr{0x10, segment}, 3);  // overlapping, downwards
  uint8_t back[7] = {};
  PcCopyFromFar(back, FarPtr{0x0F, segment}, 7);
  const uint8_t expected[7] = {1, 2, 1, 1, 2, 3, 4};
  EXPECT_EQ(memcmp(back, expected, 7), 0);
  EXPECT_EQ(PcAllocateBlock(0xFFFF), 0) << "more than conventional memory holds";
  EXPECT_TRUE(PcFreeBlock(segment));
  EXPECT_FALSE(PcFreeBlock(segment)) << "freed already";
  pc.End();
}

TEST(SimDos, InDosAddressHasTheCriticalErrorByteBeforeIt) {
  sim::Machine pc;
  pc.Begin<Host>("");
  const FarPtr inDos = PcInDosAddress();
  pc.Dos().SetInDos(1);
  pc.Dos().SetCriticalError(1);
  // One word read from the byte before InDOS covers both flags, so a caller can test them together
  // against zero.
  EXPECT_EQ(PcPeekWord(inDos.segment, uint16_t(inDos.offset - 1)), 0x0101);
  pc.Dos().SetInDos(0);
  pc.Dos().SetCriticalError(0);
  EXPECT_EQ(PcPeekWord(inDos.segment, uint16_t(inDos.offset - 1)), 0);
  pc.End();
}

TEST(SimDos, ShortWriteOnAFullDiskIsAFailedFileWrite) {
  sim::Machine pc;
  pc.Begin<Host>("");
  PcFile file{};
  const char name[] = "OUT.TXT";
  ASSERT_TRUE(PcCreateFile(TextView{name, 7}, file));
  EXPECT_TRUE(PcWriteFile(file, "ab", 2));
  pc.Dos().Files().SetFreeSpace(2);
  // Two of the three bytes still fit, so "cd" reaches the file and "e" does not. A count below the
  // one asked for makes the call fail, but what was written stays.
  EXPECT_FALSE(PcWriteFile(file, "cde", 3));
  EXPECT_TRUE(PcCloseFile(file));
  std::string content;
  ASSERT_TRUE(pc.Dos().Files().Get("OUT.TXT", content));
  EXPECT_EQ(content, "abcd");
  pc.End();
}

}  // namespace
