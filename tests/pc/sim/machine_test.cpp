// The simulated PC itself: interrupt delivery, timer, keyboard path, program runs and residency.
#include "pc/sim/machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/pic_regs.h"
#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/pic8259.h"
#include "pc/sim/uart.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

// A program whose parts the tests call one by one.
struct Probe {
  int hits = 0;
  Regs seen{};
  // Has to be set before ChainThenCount is put into a vector, since the handler calls through it
  // without checking.
  FarPtr previous{0, 0};
  // The self pointer is the one handed to PcHandlerEntry. No end of interrupt is sent here, so a
  // hardware IRQ that lands in this handler stays in service until the test writes one itself.
  static void Count(void* self, Regs& regs) {
    auto& probe = *static_cast<Probe*>(self);
    ++probe.hits;
    probe.seen = regs;
  }
  // A keyboard hook that chains to the BIOS first, as a resident hook does.
  static void ChainThenCount(void* self, Regs& regs) {
    auto& probe = *static_cast<Probe*>(self);
    // The same regs go to the chained handler, so whatever it returns reaches the interrupted
    // code. Counting comes afterwards, so hits tells how many chained calls have come back.
    PcCallAsInterrupt(probe.previous, regs);
    ++probe.hits;
  }
  void Main() {}
};

// Offset within the BIOS data segment of the next keystroke to be read. Each keystroke is one
// word, and head equal to tail means an empty buffer.
uint16_t KeyHead() {
  return PcPeekWord(kBiosDataSegment, kBdaKeyHead);
}
uint16_t KeyTail() {
  return PcPeekWord(kBiosDataSegment, kBdaKeyTail);
}

TEST(SimInterrupts, IrqReachesItsVectorOnlyWhileEnabledAndUnmasked) {
  sim::Machine pc;
  Probe& probe = pc.Begin<Probe>("");
  PcSetVector(0x0D, PcHandlerEntry(&Probe::Count, &probe));  // IRQ 5

  // The line goes up while the mask bit is still set. The request is not lost: it waits in the
  // controller and is the one delivered after the unmasking below.
  pc.Pic().SetIrqLine(5, true);
  pc.Advance(kMillisecond);
  EXPECT_EQ(probe.hits, 0) << "IRQ 5 is masked at power-on";

  // Interrupts go off first so that clearing the mask bit (0x20 is bit 5) can be told apart from
  // the delivery. With interrupts on, the port write itself could already let the IRQ in.
  PcDisableInterrupts();
  PcOutPort(kPicMasterMask, uint8_t(PcInPort(kPicMasterMask) & ~0x20));
  EXPECT_EQ(probe.hits, 0) << "delivered inside cli";
  PcEnableInterrupts();
  EXPECT_EQ(probe.hits, 1) << "a pending IRQ is delivered at the next platform call";

  pc.Advance(kMillisecond);
  EXPECT_EQ(probe.hits, 1) << "in service until the end of interrupt";
  // The controller of a PC is edge triggered, so the line has to fall and rise again to make a
  // second request. The end of interrupt in between frees level 5, without which the new request
  // would stay blocked.
  pc.Pic().SetIrqLine(5, false);
  PcOutPort(kPicMasterCommand, kPicEndOfInterrupt);
  pc.Pic().SetIrqLine(5, true);
  pc.Advance(kMillisecond);
  EXPECT_EQ(probe.hits, 2);
  pc.End();
}

TEST(SimInterrupts, LevelInServiceBlocksLowerPriorityButNotHigher) {
  sim::Machine pc;
  Probe& low = pc.Begin<Probe>("");
  // Unmasks all eight master lines, so that from here on only the priorities decide what is
  // delivered.
  PcOutPort(kPicMasterMask, 0x00);
  PcSetVector(0x0D, PcHandlerEntry(&Probe::Count, &low));  // IRQ 5, never acknowledged
  pc.Pic().SetIrqLine(5, true);
  pc.Advance(kMillisecond);
  ASSERT_EQ(low.hits, 1);
  // The argument false picks the master chip; 0x20 is bit 5, the level that Count left in service.
  EXPECT_EQ(pc.Pic().InService(false), 0x20);
  const uint32_t ticks = pc.Bios().Ticks();
  // A tick lasts about 54.9 ms, so 200 ms hold 3.6 of them. At least three fall into the wait
  // wherever it starts, which is what the check for more than ticks + 2 needs.
  pc.Advance(200 * kMillisecond);
  EXPECT_GT(pc.Bios().Ticks(), ticks + 2) << "IRQ 0 is above IRQ 5 and still gets through";
  pc.End();
}

// A handler that changes the flags as a chained BIOS routine may leave them: its result in the
// carry, and interrupts off and single-step on from the way it returned.
struct FlagSpoiler {
  // Stack pointer at the moment Spoil ran, offset first and then segment. The stack test compares
  // it with the stacks of the two programs.
  FarPtr stackSeen{0, 0};
  static void Spoil(void* self, Regs& regs) {
    // A handler gets only self and the registers, so it reaches the machine through Current().
    static_cast<FlagSpoiler*>(self)->stackSeen = sim::Machine::Current().StackPointer();
    regs.flags = uint16_t((regs.flags & ~kInterruptFlag) | kTrapFlag | kCarryFlag);
  }
  // Chains to the spoiler and keeps what it returned, as a hook that passes the result on does.
  FarPtr previous{0, 0};
  static void Chain(void* self, Regs& regs) {
    auto& me = *static_cast<FlagSpoiler*>(self);
    // Works on a copy, so of all that the chained routine returns only the flags are handed on
    // below.
    Regs chained = regs;
    PcCallAsInterrupt(me.previous, chained);
    regs.flags = uint16_t(chained.flags & ~kInterruptFlag);  // IF = 0, as a retf 2 leaves it
  }
  void Main() {}
};

TEST(SimInterrupts, WritingTheRegistersBackKeepsTheInterruptedIfAndTf) {
  sim::Machine pc;
  FlagSpoiler& spoiler = pc.Begin<FlagSpoiler>("");
  // Chain calls this entry directly, so the spoiler needs no vector of its own while vector 0x60
  // points at Chain.
  spoiler.previous = PcHandlerEntry(&FlagSpoiler::Spoil, &spoiler);
  const struct {
    const char* name;
    InterruptHandler handler;
  } cases[] = {{"own flags", &FlagSpoiler::Spoil}, {"chained", &FlagSpoiler::Chain}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PcSetVector(0x60, PcHandlerEntry(c.handler, &spoiler));
    // Both states are tried because one alone proves little: with IF = 1 only, a machine that
    // simply turned interrupts on after each handler would pass too.
    for (const uint16_t interrupted : {uint16_t(kInterruptFlag), uint16_t(0)}) {
      Regs regs{};
      regs.flags = interrupted;
      PcInterrupt(0x60, regs);
      // TF is expected to be 0 in both rounds although Spoil sets it, and IF is expected as it
      // went in although both handlers clear it.
      EXPECT_EQ(regs.flags & (kInterruptFlag | kTrapFlag), interrupted);
      EXPECT_EQ(regs.flags & kCarryFlag, kCarryFlag) << "the result flags come back";
    }
  }
  // The IF bit in regs is not the machine's own interrupt state: the last round passed IF = 0, and
  // interrupts are still enabled here.
  EXPECT_TRUE(pc.InterruptsEnabled());
  pc.End();
}

TEST(SimInterrupts, FarCallReachesOnlyAnEntryThatEndsWithAFarReturn) {
  sim::Machine pc;
  FlagSpoiler& spoiler = pc.Begin<FlagSpoiler>("");
  Regs regs{};
  // A handler entry ends with an iret, which pops a flags word that a far call never pushed. The
  // call is therefore refused with an error instead of running on with a wrong stack.
  EXPECT_THROW(PcCallFar(PcHandlerEntry(&FlagSpoiler::Spoil, &spoiler), regs), sim::SimError);
  const FarPtr farEntry = PcFarReturnEntry(&FlagSpoiler::Spoil, &spoiler);
  EXPECT_NE(farEntry, PcHandlerEntry(&FlagSpoiler::Spoil, &spoiler)) << "an entry of its own";
  regs.flags = kInterruptFlag;
  PcCallFar(farEntry, regs);
  // The far return brings the carry back, but the cleared IF and the set TF of Spoil do not come
  // through: 0x0200 goes in, and the same bit plus the carry comes out.
  EXPECT_EQ(regs.flags, kInterruptFlag | kCarryFlag);
  regs.flags = kInterruptFlag;
  // DOS leaves this interrupt with a far return, so the flags word pushed by the INT stays on the
  // stack. An entry of that kind therefore has to work through a vector as well as by a far call.
  PcSetVector(0x25, farEntry);
  PcInterrupt(0x25, regs);  // as a program issues the absolute disk read
  EXPECT_EQ(regs.flags, kInterruptFlag | kCarryFlag);
  pc.End();
}

struct ResidentSpoiler {
  FlagSpoiler spoiler;
  // Stack size the program asks for. The odd value makes it easy to recognise as the starting
  // offset when a handler has been moved to this program's stack.
  static constexpr uint16_t kStackBytes = 0x1234;
  void Main() {
    PcSetVector(0x60, PcHandlerEntry(&FlagSpoiler::Spoil, &spoiler));
    // Gives back the vectors taken at program start, but not 0x60, which the test still calls
    // after the program has gone resident.
    PcRestoreStartupVectors();
    // The word at offset 2 of the PSP is the segment just past the program's memory. Taking the
    // PSP segment off it gives the size in paragraphs, so the whole block is kept: a PSP of 0x1000
    // and a word of 0x3000 keep 0x2000 paragraphs, or 128 KB.
    PcKeepResident(0, uint16_t(PcPeekWord(PcGetPsp(), 2) - PcGetPsp()));
  }
};

TEST(SimInterrupts, HandlerRunsOnItsOwnProgramsStack) {
  sim::Machine pc;
  ASSERT_EQ(pc.Run<ResidentSpoiler>(""), 0);
  ResidentSpoiler& resident = *pc.ResidentInstance<ResidentSpoiler>();
  // The instance lives in simulated memory, so its linear address leads to the process that owns
  // it and from there to its stack segment.
  const uint16_t residentStack = pc.FindProcessByAddress(pc.LinearOf(&resident))->stackSegment;
  FlagSpoiler& foreground = pc.Begin<FlagSpoiler>("");
  // Taken before any interrupt, to check both that the resident's handler returns to this stack
  // and that the foreground's own handler never leaves it.
  const FarPtr own = pc.StackPointer();
  Regs regs{};
  PcInterrupt(0x60, regs);
  // The stack grows down, so an empty one has its pointer at the full size, 0x1234. A handler that
  // stayed on the foreground stack would have seen the value of own instead.
  EXPECT_EQ(resident.spoiler.stackSeen, (FarPtr{ResidentSpoiler::kStackBytes, residentStack}))
      << "switched to the top of the resident's stack";
  EXPECT_EQ(pc.StackPointer(), own) << "and back";
  PcSetVector(0x61, PcHandlerEntry(&FlagSpoiler::Spoil, &foreground));
  PcInterrupt(0x61, regs);
  EXPECT_EQ(foreground.stackSeen, own) << "a program's own handler stays on its stack";
  pc.End();
}

TEST(SimTimer, TicksAtEighteenPointTwoHertz) {
  sim::Machine pc;
  // The timer runs at 1193182 / 65536 = 18.2065 ticks a second, so ten seconds give 182.07, of
  // which 182 are complete. No program is needed, as the BIOS counts on its own.
  pc.Advance(10 * kSecond);
  EXPECT_EQ(pc.Bios().Ticks(), 182u);
  EXPECT_EQ(PcPeekWord(kBiosDataSegment, kBdaTickCount), 182u);
  EXPECT_EQ(pc.Bios().TickTime(1), 54925401u) << "65536 / 1193182 s";
}

TEST(SimKeyboard, TypedKeystrokeGoesThroughTheKeyboardVector) {
  sim::Machine pc;
  Probe& probe = pc.Begin<Probe>("");
  // The old handler has to be fetched before the vector is changed; afterwards the vector would
  // give the probe itself and the chain would never end.
  probe.previous = PcGetVector(0x09);
  PcSetVector(0x09, PcHandlerEntry(&Probe::ChainThenCount, &probe));
  // The high byte is the scan code and the low byte the character: 0x1C with 0x0D is Enter, and
  // 0x01 with 0x1B on the next line is Escape.
  pc.Keyboard().Type(0x1C0D);
  pc.Keyboard().Type(0x011B);
  pc.Advance(10 * kMillisecond);
  EXPECT_EQ(probe.hits, 4) << "a make and a break code for each key";
  // Two keystrokes of two bytes each; the break codes store nothing. A plain difference is enough
  // because the ring buffer of a fresh machine has not wrapped yet.
  EXPECT_EQ(KeyTail() - KeyHead(), 4);
  EXPECT_EQ(PcPeekWord(kBiosDataSegment, KeyHead()), 0x1C0D);
  // Puts the BIOS handler back before the program ends, because a vector that still leads into an
  // ended program makes the next interrupt through it fail.
  PcSetVector(0x09, probe.previous);
  pc.End();
}

TEST(SimKeyboard, BiosReadWaitsForTheKeyAndTypematicIsRecorded) {
  sim::Machine pc;
  pc.Begin<Probe>("");
  // Has to be scheduled before the read, since the interrupt below does not return until a key is
  // there. The wait itself moves the virtual time on to this event.
  pc.ScheduleAfter(300 * kMillisecond, [&] { pc.Keyboard().Type(0x4800); });
  Regs regs{};
  regs.ax = 0x0000;
  PcInterrupt(0x16, regs);
  EXPECT_EQ(regs.ax, 0x4800);
  EXPECT_GE(pc.Now(), 300 * kMillisecond);
  // Function 03h with subfunction 05h sets the typematic rate: BH = 0x02 is the delay and BL =
  // 0x01 the repeat rate.
  regs.ax = 0x0305;
  regs.bx = 0x0201;
  PcInterrupt(0x16, regs);
  EXPECT_EQ(pc.Bios().TypematicRate(), 0x01);
  EXPECT_EQ(pc.Bios().TypematicDelay(), 0x02);
  pc.End();
}

TEST(SimStall, AWaitThatNothingEndsStopsWithAClearMessage) {
  sim::MachineOptions options;
  // Virtual time, not real time, so the test does not take two seconds to run.
  options.stallLimit = 2 * kSecond;
  sim::Machine pc(options);
  struct Waiter {
    void Main() {
      // Zeroed registers mean AH = 0, the keyboard function that waits for a key.
      Regs regs{};
      PcInterrupt(0x16, regs);  // no key will ever come
    }
  };
  try {
    pc.Run<Waiter>("");
    FAIL() << "the wait did not stop";
  } catch (const sim::SimError& error) {
    EXPECT_NE(std::string(error.what()).find("still waiting"), std::string::npos) << error.what();
  }
  // The exception passes through Run, and the program still has to be taken off as the running
  // one.
  EXPECT_FALSE(pc.Running());
}

// Spend stops at the event queue's front and the first moment past the deadline, as they stand
// after each change: an earlier event queued, one queued by an event, a deadline moved, a reset.
TEST(SimTime, SpendStopsWhereTheEventsAndTheDeadlineStandNow) {
  constexpr sim::Nanos kStep = sim::kMicrosecond;
  sim::Machine pc;
  std::vector<sim::Nanos> ran;
  const sim::Nanos start = pc.Now();
  // Both before the first timer tick, which stays the front until now.
  pc.Schedule(start + 5 * kStep, [&] {
    ran.push_back(pc.Now());
    // Queued while the event at 5 steps runs, so it is due at 7. The spending loop is still under
    // way and has to notice the new front of the queue.
    pc.ScheduleAfter(2 * kStep, [&] { ran.push_back(pc.Now()); });
  });
  pc.Schedule(start + 3 * kStep, [&] { ran.push_back(pc.Now()); });
  // Ten microseconds in all, far short of the first timer tick at about 55 ms, so no interrupt
  // mixes into the recorded times.
  for (int i = 0; i < 10; ++i) pc.Spend(kStep);
  EXPECT_EQ(ran,
            (std::vector<sim::Nanos>{start + 3 * kStep, start + 5 * kStep, start + 7 * kStep}));

  pc.SetDeadline(pc.Now() + 3 * kStep);
  for (int i = 0; i < 3; ++i) pc.Spend(kStep);  // up to the deadline itself: still in time
  EXPECT_THROW(pc.Spend(kStep), sim::SimError) << "one step past the deadline";
  pc.SetDeadline(pc.Now() + 2 * kStep);
  // Replaces the deadline set just above. The 50 steps that follow go well past the earlier one,
  // so they would throw if it still counted.
  pc.SetDeadline(pc.Now() + 100 * kStep);
  for (int i = 0; i < 50; ++i) pc.Spend(kStep);  // the later deadline holds, not the first one

  pc.SetDeadline(pc.Now() + kStep);
  pc.Schedule(pc.Now() + 2 * kStep, [&] { ran.push_back(pc.Now()); });
  pc.Reset();
  ran.clear();
  for (int i = 0; i < 10; ++i) pc.Spend(kStep);
  EXPECT_TRUE(ran.empty()) << "a reset drops the queued event";
  pc.Schedule(pc.Now() + kStep, [&] { ran.push_back(pc.Now()); });
  // One step lands exactly on the event's time, which is enough for it to run.
  pc.Spend(kStep);
  EXPECT_EQ(ran.size(), 1u) << "and Spend stops at the next one queued";
}

// ---- Program runs ----

struct Echo {
  char words[3][16];
  uint8_t lengths[3];
  uint8_t count;
  void Main() {
    count = PcParamCount();
    // Parameters count from 1 while the arrays count from 0. All three are asked for however many
    // were given, so a short command line also tries parameters that are not there.
    for (uint8_t i = 0; i < 3; ++i) lengths[i] = PcParam(uint8_t(i + 1), words[i], 16);
    PcWrite(View("hello\r\n"));
    PcExit(7);
  }
  // The view keeps the pointer and a 16-bit length without the terminating zero, so the text has
  // to outlive it. The callers here pass literals.
  static TextView View(const char* text) { return TextView{text, uint16_t(strlen(text))}; }
};

TEST(SimPrograms, CommandLineOutputAndExitCode) {
  sim::Machine pc;
  Echo& echo = pc.Begin<Echo>("/nokb  second");
  uint8_t count = 0;
  std::string first, second;
  // Main ends with PcExit, which ends the program but not the test: control comes back after Call.
  // The parameters are read before Main because there is no running program to ask afterwards.
  pc.Call([&] {
    count = PcParamCount();
    // PcParam fills the buffer and returns the length. The pointer and the length may be worked
    // out in either order, as the string copies only once both are known.
    first.assign(echo.words[0], PcParam(1, echo.words[0], 16));
    second.assign(echo.words[1], PcParam(2, echo.words[1], 16));
    echo.Main();
  });
  // The two spaces between the words count as one separator, so no empty parameter appears.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, "/nokb");
  EXPECT_EQ(second, "second");
  EXPECT_FALSE(pc.Running());
  EXPECT_EQ(pc.LastExitCode(), 7);
  EXPECT_EQ(pc.Console().Transcript(), "hello\r\n");
  EXPECT_EQ(pc.Console().RowText(1), "hello");
  EXPECT_EQ(pc.Run<Echo>(""), 7);
}

struct Chained {
  static inline std::string order;  // the test's own record, outside the simulation
  // What PcSetCleanup returned: the link that was installed before, to be called by the routine
  // that took its place.
  CleanupLink first{}, second{};
  static void One(void* self) {
    order += "one ";
    auto& me = *static_cast<Chained*>(self);
    // An empty routine marks the end of the chain. Leaving this call out would cut off every
    // routine installed earlier.
    if (me.first.routine) me.first.routine(me.first.context);
  }
  static void Two(void* self) {
    order += "two ";
    auto& me = *static_cast<Chained*>(self);
    if (me.second.routine) me.second.routine(me.second.context);
  }
  void Main() {
    first = PcSetCleanup({&Chained::One, this});
    // Returns the link to One, so second leads from Two to One, while first holds whatever was
    // there before the program.
    second = PcSetCleanup({&Chained::Two, this});
    PcExit(3);
  }
};

TEST(SimPrograms, CleanupChainRunsLastInstalledFirstAtEveryEnd) {
  sim::Machine pc;
  // The record is static and outlives the program instance, so it would carry text over if the
  // test ran again in the same process.
  Chained::order.clear();
  EXPECT_EQ(pc.Run<Chained>(""), 3);
  // PcExit calls the last link, Two, which writes its word and follows second to One. One then
  // finds the end of the chain or an earlier link.
  EXPECT_EQ(Chained::order, "two one ");
}

struct Resident {
  int ticks = 0;
  FarPtr previous{};
  static void Tick(void* self, Regs& regs) {
    auto& me = *static_cast<Resident*>(self);
    // The BIOS handler goes first: it counts the tick and ends the interrupt at the controller,
    // without which no further tick would arrive.
    PcCallAsInterrupt(me.previous, regs);
    ++me.ticks;
  }
  void Main() {
    previous = PcGetVector(0x08);
    PcSetVector(0x08, PcHandlerEntry(&Resident::Tick, this));
    // Undoes only what the start-up code took, such as the divide vector checked in the test. The
    // timer hook set just before has to survive this call.
    PcRestoreStartupVectors();
    PcKeepResident(0, uint16_t(PcPeekWord(PcGetPsp(), 2) - PcGetPsp()));
  }
};

TEST(SimPrograms, ResidentInstanceKeepsItsHooksAcrossLaterRuns) {
  sim::Machine pc;
  // Read before any program has started, so it is the machine's own handler to compare with later.
  const FarPtr divideBefore = PcGetVector(0x00);
  EXPECT_EQ(pc.Run<Resident>(""), 0);
  Resident* resident = pc.ResidentInstance<Resident>();
  ASSERT_NE(resident, nullptr);
  EXPECT_EQ(PcGetVector(0x00), divideBefore) << "start-up vectors given back";
  pc.Advance(kSecond);
  // One second holds 18.2 ticks. The run before it takes so little virtual time that no further
  // tick fits in.
  EXPECT_EQ(resident->ticks, 18);
  EXPECT_EQ(pc.Run<Echo>("a"), 7) << "another program runs beside it";
  pc.Advance(kSecond);
  // Two seconds hold 36.4 ticks. The bound is a lower one because the Echo run between the two
  // waits spends virtual time too.
  EXPECT_GE(resident->ticks, 36);
}

TEST(SimPrograms, HookLeftBehindByAnEndedProgramIsReported) {
  sim::Machine pc;
  struct Careless {
    // The BIOS calls vector 0x1C on each timer tick, and this program ends without giving it back.
    void Main() { PcSetVector(0x1C, PcHandlerEntry(&Probe::Count, this)); }
  };
  pc.Run<Careless>("");
  // The first tick within the second reaches the vector, and the call into the ended program is
  // reported before its handler runs.
  EXPECT_THROW(pc.Advance(kSecond), sim::SimError);
}

TEST(SimPrograms, FarAddressOfProgramDataIsReadInPlace) {
  sim::Machine pc;
  struct Holder {
    uint8_t block[4] = {0x11, 0x22, 0x33, 0x44};
    void Main() {}
  };
  Holder& holder = pc.Begin<Holder>("");
  const FarPtr at = PcFarAddressOf(holder.block);
  // Words are little endian: the bytes 0x33 at offset 2 and 0x44 at offset 3 read as 0x4433.
  EXPECT_EQ(PcPeekWord(at.segment, uint16_t(at.offset + 2)), 0x4433);
  // Written through the C++ member and read back through the far address, which shows that both
  // name the same bytes and nothing was copied.
  holder.block[3] = 0x55;
  EXPECT_EQ(PcPeekByte(at.segment, uint16_t(at.offset + 3)), 0x55);
  pc.End();
}

TEST(SimPrograms, HeapBlocksAreFreedAndRunOutAsARunTimeError) {
  sim::Machine pc;
  sim::ProgramLayout small;
  small.heapBytes = 1024;
  pc.Begin<Probe>("", small);
  EXPECT_EQ(PcLargestFreeBlock(), 1024u);
  void* a = PcAllocate(256);
  void* b = PcAllocate(256);
  // Two blocks of 256 bytes leave 1024 - 512 = 512 in one piece.
  EXPECT_EQ(PcLargestFreeBlock(), 512u);
  PcRelease(a, 256);
  PcRelease(b, 256);
  EXPECT_EQ(PcLargestFreeBlock(), 1024u);
  // More than the whole heap, so the allocation ends the program with a run-time error instead of
  // returning null. It has to run inside Call, which hands control back to the test when the
  // program ends.
  pc.Call([] { PcAllocate(2000); });
  EXPECT_FALSE(pc.Running());
  // The number of the run-time error is also the exit code.
  EXPECT_EQ(pc.LastExitCode(), 203);
  EXPECT_NE(pc.Console().Transcript().find("Runtime error 203"), std::string::npos);
}

TEST(SimPrograms, HeapHighWaterMarkIsTheMostHeldAtOnce) {
  sim::Machine pc;
  pc.Begin<Probe>("");
  void* a = PcAllocate(100);  // rounded to 104
  void* b = PcAllocate(200);
  PcRelease(a, 100);
  // At this point 56 + 200 = 256 bytes are held, fewer than the 304 before the release. A mark
  // that added up all allocations would show 360.
  void* c = PcAllocate(50);  // 56, into the hole that a left
  PcRelease(b, 200);
  PcRelease(c, 50);
  pc.End();
  // Read after End, so the mark has to outlive the program that set it.
  EXPECT_EQ(pc.LastHeapHighWater(), 104u + 200u);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The far address of a heap block's byte `at`.
FarPtr FarOf(volatile uint8_t* block, uint16_t at = 0) {
  FarPtr far = PcFarAddressOf(const_cast<uint8_t*>(block));
  // Only the offset moves and it wraps at 16 bits, so the block and `at` have to stay within one
  // segment.
  far.offset = uint16_t(far.offset + at);
  return far;
}

// Under AddressSanitizer a program that reaches past its heap blocks is stopped with a report.
TEST(SimHeapChecks, AccessOutsideAHeapBlockIsReported) {
  if (!kAddressSanitizer) GTEST_SKIP() << "the heap is checked in the AddressSanitizer build";
  // Starts the test program afresh for each death test instead of continuing in a forked copy,
  // which is the dependable way when threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    // The volatile pointer keeps the compiler from dropping reads whose value nobody uses; without
    // it those cases might touch no memory at all.
    std::function<void(volatile uint8_t* block)> access;
  } cases[] = {
      {"write just past the block", [](volatile uint8_t* block) { block[13] = 1; }},
      {"read before the block", [](volatile uint8_t* block) { (void)block[-1]; }},
      {"read of a released block",
       [](volatile uint8_t* block) {
         PcRelease(const_cast<uint8_t*>(block), 13);
         (void)block[0];
       }},
      {"write into heap never handed out", [](volatile uint8_t* block) { block[400] = 1; }},
      // The far copies move whole runs of bytes: one that runs over the block's end is caught too.
      {"far copy into the block and past its end",
       [](volatile uint8_t* block) {
         // Three bytes more than the block holds. They fall into its rounding from 13 to 16, so
         // the check has to work with the size asked for and not with the rounded one.
         const uint8_t bytes[16] = {};
         PcCopyToFar(FarOf(block), bytes, sizeof bytes);
       }},
      {"far copy out of the block and past its end",
       [](volatile uint8_t* block) {
         uint8_t bytes[16];
         PcCopyFromFar(bytes, FarOf(block), sizeof bytes);
       }},
      {"far move within the block from past its end",
       [](volatile uint8_t* block) { PcMoveFar(FarOf(block), FarOf(block, 8), 13); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The machine is built inside the statement, so it lives and dies in the child process and
    // each case starts with a heap of its own.
    EXPECT_DEATH(
        {
          sim::Machine pc;
          pc.Begin<Probe>("");
          PcAllocate(13);  // a block before it, whose rounding lies just below the one tested
          auto* block = static_cast<volatile uint8_t*>(PcAllocate(13));
          block[0] = 7;  // its own bytes are fine
          block[12] = 7;
          c.access(block);
        },
        "ERROR: AddressSanitizer");
  }
}

TEST(SimHeapChecks, MemoryOfAnEndedProgramIsUsableAgain) {
  sim::Machine pc;
  pc.Begin<Probe>("");
  auto* block = static_cast<uint8_t*>(PcAllocate(13));
  // Kept as a linear address because the block no longer belongs to anyone once the program has
  // ended.
  const uint32_t heap = pc.LinearOf(block);
  pc.End();
  // Covers 64 bytes on either side, so it meets the released block, heap that was never handed out
  // and whatever lies before them. Any byte still barred would stop the test here in an
  // AddressSanitizer build.
  for (uint32_t at = heap - 64; at < heap + 64; ++at) pc.WriteByte(at, 0x55);
  // Offset 20 is past the block even after its rounding to 16.
  EXPECT_EQ(pc.ReadByte(heap + 20), 0x55) << "free DOS memory again, heap or not";
}

// ---- Reset ----

// A line that counts what reaches the device on it.
struct ByteCounter : sim::SerialLine {
  void OnByteTransmitted(uint8_t) override { ++bytes; }
  int bytes = 0;
};

TEST(SimReset, ResetGivesThePowerOnStateWithTheDiskAndTheCablesKept) {
  sim::Machine pc;
  ByteCounter line;
  pc.Uart(1).Attach(&line);
  pc.Dos().Files().Put("KEEP.TXT", "kept");
  ASSERT_EQ(pc.Run<Resident>(""), 0);
  // Pressed and not released, so a key is still held down when the machine is reset.
  pc.Keyboard().Press(0x1E61);
  pc.Advance(kSecond);
  Probe& running = pc.Begin<Probe>("");  // a run still going
  PcSetVector(0x60, PcHandlerEntry(&Probe::Count, &running));
  // Line control: eight data bits, no parity, one stop bit. Its top bit is 0, so the next write to
  // the base port goes to the data register and not to the baud rate divisor.
  PcOutPort(0x3F8 + 3, 0x03);
  PcOutPort(0x3F8, 'x');

  // Everything is in use at this moment: a resident program, a running one, a hooked vector, a
  // held key and a byte handed to the serial port.
  pc.Reset();
  EXPECT_EQ(pc.Now(), 0u);
  EXPECT_FALSE(pc.Running());
  EXPECT_EQ(pc.ResidentInstance<Resident>(), nullptr);
  EXPECT_EQ(pc.Keyboard().Queued(), 0u);
  std::string kept;
  EXPECT_TRUE(pc.Dos().Files().Get("KEEP.TXT", kept));
  EXPECT_EQ(pc.Uart(1).Attached(), &line);

  sim::MachineOptions sameDisk;
  // The second machine uses the same drive, so a difference in the memory comparison cannot come
  // from the disk.
  sameDisk.driveC = pc.DriveC();
  {
    sim::Machine fresh(sameDisk);
    // 1 << 20 bytes is 1 MB, which takes in the vectors, the BIOS data, the programs' memory and
    // the screen.
    EXPECT_EQ(std::memcmp(pc.Memory(), fresh.Memory(), 1u << 20), 0)
        << "memory as a new machine has it";
  }
  pc.Advance(kSecond);
  EXPECT_EQ(pc.Bios().Ticks(), 18u) << "the clock starts again";
  EXPECT_EQ(pc.Run<Echo>("a"), 7);
  EXPECT_EQ(pc.Console().Transcript(), "hello\r\n");
  // Compared as a difference, so it does not matter whether the byte sent before the reset was
  // counted.
  const int before = line.bytes;
  pc.Begin<Probe>("");
  PcOutPort(0x3F8 + 3, 0x03);
  PcOutPort(0x3F8, 'y');
  pc.Advance(10 * kMillisecond);
  EXPECT_EQ(line.bytes, before + 1) << "the device still hears the port";
  pc.End();
}

TEST(SimReset, RemoveAllEmptiesDriveC) {
  sim::Machine pc;
  // The file lies in a subdirectory, so emptying the drive has to remove directories as well as
  // files.
  pc.Dos().Files().Put("SUB\\A.TXT", "a");
  pc.Dos().Files().Put("B.TXT", "b", kAttrHidden);
  pc.Dos().Files().RemoveAll();
  EXPECT_TRUE(std::filesystem::is_empty(pc.DriveC()));
  pc.Dos().Files().Put("B.TXT", "b");
  // Starts as 0xFF so that a 0 afterwards has to come from the call.
  uint8_t attributes = 0xFF;
  ASSERT_TRUE(pc.Dos().Files().Attributes(TextView{"B.TXT", 5}, attributes));
  EXPECT_EQ(attributes, 0) << "the attributes went with the files";
}

}  // namespace
