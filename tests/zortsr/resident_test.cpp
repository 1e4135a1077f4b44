// The resident framework: identification, going resident, when the task runs and in what context.
#include "zortsr/resident.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/resident_identity.h"
#include "pc/bios_data.h"
#include "pc/sim/bios.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

// Main leaves with this code, while Install expects 0 from a copy that stays, so the value must
// not be 0.
constexpr uint8_t kFoundResident = 9;  // exit code of a copy that found another one resident
constexpr uint16_t kTaskPsp = 0x1234;  // a PSP the task makes current to show that it lasts

// Reads 16 bits of the BIOS tick count, which wrap from 0xFFFF to 0. Callers therefore compute
// targets and differences in uint16_t and wait for equality or a change; a less-than test would
// fail at the wrap.
uint16_t TickWord() {
  return PcPeekWord(kBiosDataSegment, kBdaTickCount);
}

// A resident program whose task counts its runs and notes the context each run finds.
struct TinyResident {
  // What one run found on entry, taken before `during` is called, so a change the test makes in
  // one run shows up only in the next run's entry.
  struct Seen {
    FarPtr dta;
    uint16_t psp;
    FarPtr stack;
    FarPtr breakVector;
    FarPtr criticalVector;
    bool interruptsEnabled;
    uint16_t tick;
  };
  // The slots are used in turn: run 9 overwrites the entry of run 1. Tests that look at seen[0] or
  // seen[1] must do so within the first eight runs.
  static constexpr int kKept = 8;

  ResidentFramework framework;
  // Counted after the slot is filled, so run n is in seen[n - 1], and `during` already sees its
  // own run counted.
  uint16_t runs = 0;
  uint8_t depth = 0;
  // Highest nesting of CountRun so far. It stays 1 as long as no run starts inside another; a
  // re-entry would raise it to 2 for good.
  uint8_t deepest = 0;
  void (*during)(TinyResident&) = nullptr;  // what a test adds to every run
  Seen seen[kKept] = {};
  uint8_t dtaBuffer[128] = {};

  static void CountRun(void* self) {
    auto& me = *static_cast<TinyResident*>(self);
    // The flags can only be read together with disabling interrupts, so they are put back at once.
    // The saved copy still shows whether the task was entered with interrupts on.
    const uint16_t flags = PcSaveFlagsAndDisable();
    PcRestoreFlags(flags);
    me.seen[me.runs % kKept] =
        Seen{PcGetDta(),        PcGetPsp(),        sim::Machine::Current().StackPointer(),
             PcGetVector(0x1B), PcGetVector(0x24), (flags & kInterruptFlag) != 0,
             TickWord()};
    ++me.runs;
    me.deepest = std::max(me.deepest, ++me.depth);
    if (me.during != nullptr) me.during(me);
    --me.depth;
  }
  // The order matters. InitialiseFramework sets the default query and answer words, so the
  // identity has to be set after it, and the query for an earlier copy must come before
  // GoResident, which hooks the vectors.
  void Main() {
    framework.InitialiseFramework();
    framework.SetResidentIdentity(kZortsrQueryWord, kZortsrAnswerWord, 3, 7);
    if (framework.IsResidentInstalled()) PcExit(kFoundResident);
    framework.GoResident(&CountRun, this);
  }
};

// A program in the foreground, with its own DTA, Ctrl-Break and critical-error handlers.
struct Foreground {
  // Main is empty because the tests use this program between Begin and End, running their own code
  // in its context.
  ResidentFramework framework;
  uint8_t dta[128] = {};
  int breaks = 0;
  static void CountBreak(void* self, Regs& /*regs*/) { ++static_cast<Foreground*>(self)->breaks; }
  // AL = 3 is the DOS critical-error answer "fail the call".
  static void FailCall(void* /*self*/, Regs& regs) { SetLowByte(regs.ax, 3); }
  void Main() {}
};

// Stands in for a BIOS video or disk service, or DOS's absolute disk access, that lets interrupts
// in while it waits for the hardware; it notes what the framework shows meanwhile.
struct SlowService {
  TinyResident* resident = nullptr;  // none while the resident copy starts
  uint8_t busyInside = 0;
  uint16_t runsInside = 0;
  uint8_t requestedInside = 0;
  static void Handle(void* self, Regs& regs) {
    auto& me = *static_cast<SlowService*>(self);
    if (me.resident == nullptr) return;
    sim::Machine& pc = sim::Machine::Current();
    // An interrupt handler is entered with interrupts off. Without this no timer tick could arrive
    // during the wait, and the test would show nothing about ticks being held back.
    pc.SetInterruptsEnabled(true);
    for (int i = 0; i < 200; ++i) pc.Spend(kMillisecond);  // more than three ticks
    Regs idle{};
    PcInterrupt(0x28, idle);  // the idle interrupt does not start the task either
    // These must be read before returning: the busy count is back at 0 once the framework's hook
    // has finished the call.
    me.busyInside = me.resident->framework.BiosBusyCount;
    me.runsInside = me.resident->runs;
    me.requestedInside = me.resident->framework.TaskRequested;
    regs.flags |= kCarryFlag;  // the result of the call
  }
};

// An idle handler below the framework's that issues the idle interrupt once more from inside.
struct NestingIdle {
  // The entry that was in the vector before this handler. It is called first, so the original
  // service still happens.
  FarPtr dos{};
  TinyResident* resident = nullptr;
  int calls = 0;
  uint16_t runsAfterInner = 0;
  static void Handle(void* self, Regs& regs) {
    auto& me = *static_cast<NestingIdle*>(self);
    PcCallAsInterrupt(me.dos, regs);
    // The inner interrupt passes through the framework and comes back here. On that second entry
    // `calls` is already 1, so it returns; without the count the handler would recurse without
    // end. While `resident` is null, `calls` is not advanced.
    if (me.resident == nullptr || me.calls++ > 0) return;
    Regs inner{};
    PcInterrupt(0x28, inner);
    me.runsAfterInner = me.resident->runs;
  }
};

// A DOS filter that reports the InDOS flag at offset 0 of a paragraph.
struct InDosAtParagraph {
  // An arbitrary paragraph; only its number and the zero offset matter, because the byte below
  // then lies in segment 0x0122.
  static constexpr uint16_t kSegment = 0x0123;
  FarPtr dos{};
  static void Filter(void* self, Regs& regs) {
    // DOS function 34h returns the address of the InDOS flag in ES:BX. The other functions go on
    // to the real DOS, so the framework's remaining calls during initialisation still work.
    if (HighByte(regs.ax) == 0x34) {
      regs.es = kSegment;
      regs.bx = 0;
      return;
    }
    PcCallAsInterrupt(static_cast<InDosAtParagraph*>(self)->dos, regs);
  }
};

// Each test gets a new simulated machine, so vectors, residents and tick counts do not carry over
// from one test to the next.
class ResidentTest : public testing::Test {
 protected:
  // Throws instead of using ASSERT because GoogleTest's fatal assertions need a function returning
  // void, and a null pointer cannot be returned as a reference.
  TinyResident& Install() {
    EXPECT_EQ(pc.Run<TinyResident>(""), 0);
    TinyResident* resident = pc.ResidentInstance<TinyResident>();
    if (resident == nullptr) throw sim::SimError("the tiny resident did not stay");
    return *resident;
  }
  // Lets `count` timer ticks happen at the DOS prompt.
  void AdvanceTicks(uint32_t count) {
    // The time limit allows 60 ms per tick, a little more than the roughly 55 ms between ticks: 3
    // ticks need about 165 ms and get 180.
    const uint32_t target = pc.Bios().Ticks() + count;
    ASSERT_TRUE(
        pc.AdvanceUntil([&] { return pc.Bios().Ticks() >= target; }, count * 60 * kMillisecond));
  }
  // A foreground program that polls the tick count, as a program waiting for something does.
  void PollTicks(uint16_t count) {
    pc.Call([count] {
      // The cast keeps the target in 16 bits: from 0xFFFF, one tick later is 0, which the loop can
      // reach. Since only the next tick change counts, a wait for one tick may be shorter than a
      // full tick period.
      const uint16_t target = uint16_t(TickWord() + count);
      while (TickWord() != target) {
      }
    });
  }
  void PutBefore(uint8_t vector, InterruptHandler handler, void* context) {
    pc.SetVector(vector, pc.EntryFor(handler, context, 0));
  }
  // CX starts at 0 and DX at 0xBEEF, so a query nobody answers can be told from one that was
  // answered: both registers come back as they went in.
  static Regs Query(uint16_t queryWord) {
    Regs regs{};
    regs.ax = kIdentifyFunction;
    regs.bx = queryWord;
    regs.dx = 0xBEEF;
    regs.flags = kInterruptFlag;
    PcInterrupt(0x10, regs);
    return regs;
  }

  sim::Machine pc;
};

TEST_F(ResidentTest, InitialisationTakesTheProgramsContextAndTheDosFlags) {
  Foreground& program = pc.Begin<Foreground>("");
  ResidentFramework& framework = program.framework;
  // Junk in the four state fields, so that the zero sum below shows they were cleared by the call
  // and were not just zero from the start.
  framework.BiosBusyCount = framework.IdleDepth = framework.TaskRunning = 9;
  framework.TaskRequested = 9;
  framework.InitialiseFramework();
  const uint16_t psp = pc.CurrentRun()->psp;
  EXPECT_EQ(framework.QueryWord, kFrameworkQueryWord);
  EXPECT_EQ(framework.AnswerWord, kFrameworkAnswerWord);
  EXPECT_EQ(framework.VersionMajor + framework.VersionMinor, 0);
  EXPECT_EQ(framework.BiosBusyCount + framework.IdleDepth + framework.TaskRunning +
                framework.TaskRequested,
            0);
  EXPECT_EQ(framework.ResidentDta, (FarPtr{0x80, psp}));
  EXPECT_EQ(framework.ResidentPsp, psp);
  // The pointer is to the critical-error flag, which lies directly below the InDOS flag, so both
  // can be reached from one address.
  EXPECT_EQ(framework.DosBusyFlags, (FarPtr{sim::kCriticalErrorOffset, sim::kDosDataSegment}));

  InDosAtParagraph filter;
  filter.dos = PcGetVector(0x21);
  PutBefore(0x21, &InDosAtParagraph::Filter, &filter);
  framework.InitialiseFramework();
  // InDOS at 0123:0000 is linear 0x1230. One byte lower is 0x122F, written 0122:000F; just
  // subtracting 1 from the offset would wrap to 0123:FFFF, almost 64 KB too high.
  EXPECT_EQ(framework.DosBusyFlags, (FarPtr{0x000F, InDosAtParagraph::kSegment - 1}))
      << "the byte before offset 0 is the last one of the paragraph below";
  // The filter is a local object, so its vector has to go before the object does.
  PcSetVector(0x21, filter.dos);
  pc.End();
}

TEST_F(ResidentTest, GoingResidentHooksSixVectorsAndKeepsTheWholeBlock) {
  FarPtr before[256];
  for (int v = 0; v < 256; ++v) before[v] = PcGetVector(uint8_t(v));
  TinyResident& resident = Install();
  const uint16_t psp = resident.framework.ResidentPsp;
  sim::Process* process = pc.FindProcessByPsp(psp);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(process->resident);
  // The word at offset 2 of the PSP is the segment just past the program's memory, so subtracting
  // the PSP segment gives the block's size in paragraphs.
  EXPECT_EQ(process->paragraphs, PcPeekWord(psp, 0x02) - psp) << "the block is not cut";

  const uint16_t environment = PcPeekWord(psp, 0x2C);
  ASSERT_NE(environment, 0);
  // Freeing has to fail here: a success would mean that the environment was still allocated after
  // the program went resident.
  EXPECT_FALSE(PcFreeBlock(environment)) << "the environment block is free already";

  for (int v = 0; v < 256; ++v) {
    // The timer, video, disk, absolute read, absolute write and idle interrupts. The other 250
    // vectors must equal the snapshot, including 1Bh and 24h, which are replaced only while the
    // task runs.
    const bool hooked = v == 0x08 || v == 0x10 || v == 0x13 || v == 0x25 || v == 0x26 || v == 0x28;
    EXPECT_EQ(PcGetVector(uint8_t(v)) == before[v], !hooked)
        << "vector " << std::hex << v << (hooked ? " is not hooked" : " is not given back");
  }

  // The hooks chain to what was there: the BIOS counts ticks and answers video and disk calls.
  AdvanceTicks(2);
  EXPECT_EQ(resident.runs, 2);
  Regs mode{};
  // Function 0Fh asks for the video mode; 3 is 80-column colour text.
  mode.ax = 0x0F00;
  PcInterrupt(0x10, mode);
  EXPECT_EQ(LowByte(mode.ax), 3);
  Regs disk{};
  disk.ax = 0x0200;
  // Carry goes in set and must come back clear. A hook that returned the caller's flags, as the
  // identification query does, would fail here.
  disk.flags = kCarryFlag;
  PcInterrupt(0x13, disk);
  EXPECT_EQ(disk.flags & kCarryFlag, 0) << "the BIOS's result flags come back";
}

TEST_F(ResidentTest, IdentificationQueryAnswersOnlyTheResidentQueryWord) {
  Foreground& early = pc.Begin<Foreground>("");
  early.framework.InitialiseFramework();
  early.framework.SetResidentIdentity(kZortsrQueryWord, kZortsrAnswerWord, 3, 7);
  EXPECT_FALSE(early.framework.IsResidentInstalled()) << "nothing is resident yet";
  pc.End();

  TinyResident& resident = Install();
  const struct {
    const char* name;
    uint16_t query;
    bool answered;
  } cases[] = {
      {"the resident query word", kZortsrQueryWord, true},
      {"the framework's default", kFrameworkQueryWord, false},
      {"a stranger's word", 0x1234, false},
  };
  Foreground& asker = pc.Begin<Foreground>("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Regs answer = Query(c.query);
    EXPECT_EQ(answer.ax, kIdentifyFunction);
    EXPECT_EQ(answer.cx, c.answered ? kZortsrAnswerWord : 0) << "CX unchanged when not asked";
    // Version 3.7 as passed by TinyResident::Main: 3 in the high byte and 7 in the low byte give
    // 0x0307.
    EXPECT_EQ(answer.dx, c.answered ? 0x0307 : 0xBEEF) << "DH major, DL minor";
    EXPECT_EQ(answer.flags, kInterruptFlag) << "the caller's flags";
    asker.framework.InitialiseFramework();
    asker.framework.SetResidentIdentity(c.query, kZortsrAnswerWord, 1, 0);
    EXPECT_EQ(asker.framework.IsResidentInstalled(), c.answered);
  }
  // Initialising again drops the identity from the last pass of the loop, so this asks with the
  // default word, which the resident does not answer.
  asker.framework.InitialiseFramework();
  EXPECT_FALSE(asker.framework.IsResidentInstalled()) << "asked with the framework's own pair";
  pc.End();

  const FarPtr timer = PcGetVector(0x08);
  EXPECT_EQ(pc.Run<TinyResident>(""), kFoundResident) << "a second copy learns of the first";
  EXPECT_EQ(pc.ResidentInstance<TinyResident>(), &resident);
  EXPECT_EQ(PcGetVector(0x08), timer) << "the second copy hooked nothing";
}

TEST_F(ResidentTest, TickRunsTheTaskOnlyWhenDosIsNeitherInACallNorInACriticalError) {
  TinyResident& resident = Install();
  const struct {
    const char* name;
    uint8_t inDos, criticalError;
  } cases[] = {
      {"DOS free", 0, 0},
      {"inside a DOS call", 1, 0},
      {"handling a critical error", 0, 1},
      {"both", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool busy = c.inDos != 0 || c.criticalError != 0;
    const uint16_t runs = resident.runs;
    pc.Dos().SetInDos(c.inDos);
    pc.Dos().SetCriticalError(c.criticalError);
    AdvanceTicks(3);
    // The request is a flag, not a count. Three ticks while DOS is busy leave it at 1, and the
    // first free tick gives a single run. With DOS free the total is 3 + 1 = 4 runs.
    EXPECT_EQ(resident.runs - runs, busy ? 0 : 3) << "one run per tick";
    EXPECT_EQ(resident.framework.TaskRequested, busy ? 1 : 0) << "the request waits";
    pc.Dos().SetInDos(0);
    pc.Dos().SetCriticalError(0);
    AdvanceTicks(1);
    EXPECT_EQ(resident.runs - runs, busy ? 1 : 4) << "served at the first tick DOS is free";
  }
}

// DOS issues 28h from inside its own call, so InDOS 1 is normal there and must not block the task.
// A value of 2 means that another call is open as well.
TEST_F(ResidentTest, IdleInterruptServesAPendingRequestWhileDosWaits) {
  TinyResident& resident = Install();
  const struct {
    const char* name;
    uint8_t inDos, criticalError;
    bool tickWhileBusy;
    uint16_t runs;
  } cases[] = {
      {"a request from a tick inside DOS", 1, 0, true, 1},
      {"a critical error in progress holds it back", 1, 1, true, 0},
      {"another handler's DOS call open (InDOS 2) holds it back", 2, 0, true, 0},
      {"no request: the idle call alone does not run it", 1, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc.Begin<Foreground>("");
    // Two of the cases end with a request still waiting. It is served here, with DOS free, before
    // the run count is noted; otherwise the last case would find a request it did not make.
    PollTicks(1);  // the request of the tick before is served
    const uint16_t runs = resident.runs;
    pc.Dos().SetInDos(c.inDos);  // 1: DOS waits for a line at the prompt and issues 28h meanwhile
    pc.Dos().SetCriticalError(c.criticalError);
    if (c.tickWhileBusy) PollTicks(1);
    EXPECT_EQ(resident.runs, runs);
    Regs regs{};
    PcInterrupt(0x28, regs);
    EXPECT_EQ(resident.runs - runs, c.runs);
    EXPECT_EQ(resident.framework.IdleDepth, 0);
    EXPECT_EQ(resident.framework.TaskRequested, c.tickWhileBusy && c.runs == 0 ? 1 : 0)
        << "a request held back waits";
    pc.Dos().SetInDos(0);
    pc.Dos().SetCriticalError(0);
    pc.End();
  }
}

TEST(ResidentScheduling, NestedIdleInterruptLooksAtDosAgain) {
  // With InDOS 1 the inner interrupt refuses and the outer one runs the task. With InDOS 0 the
  // inner one runs it and uses up the request, leaving nothing for the outer. Both end at one run,
  // so only runsAfterInner tells them apart.
  for (const uint8_t inDos : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(inDos ? "DOS busy" : "DOS free");
    sim::Machine pc;
    NestingIdle nesting;
    nesting.dos = pc.GetVector(0x28);
    // Set before the resident starts, so the framework's hook goes on top and chains down to this
    // handler. Its inner interrupt then enters the framework a second time.
    pc.SetVector(0x28, pc.EntryFor(&NestingIdle::Handle, &nesting, 0));
    ASSERT_EQ(pc.Run<TinyResident>(""), 0);
    TinyResident& resident = *pc.ResidentInstance<TinyResident>();
    nesting.resident = &resident;
    pc.Dos().SetInDos(inDos);
    resident.framework.TaskRequested = 1;  // as a tick left it
    Regs regs{};
    pc.RaiseInterrupt(0x28, regs);
    EXPECT_EQ(nesting.runsAfterInner, inDos ? 0 : 1) << "depth 2";
    EXPECT_EQ(resident.runs, 1) << "depth 1 skips the DOS test";
  }
}

// A resident program installed before this one whose idle handler calls DOS (InDOS 2 meanwhile)
// and lets interrupts in while DOS works: the ticks that land there must not start the task,
// which would enter DOS a second time.
struct DosCallingIdle {
  FarPtr dos{};
  TinyResident* resident = nullptr;
  uint16_t runsInside = 0;
  uint8_t requestedInside = 0;
  static void Handle(void* self, Regs& regs) {
    auto& me = *static_cast<DosCallingIdle*>(self);
    PcCallAsInterrupt(me.dos, regs);
    if (me.resident == nullptr) return;
    sim::Machine& pc = sim::Machine::Current();
    // Imitates the state during a nested DOS call: one level for the prompt and one for this
    // handler.
    pc.Dos().SetInDos(2);
    pc.SetInterruptsEnabled(true);
    const uint16_t target = uint16_t(TickWord() + 2);
    while (TickWord() != target) pc.Spend(kMillisecond);
    // Interrupts go off before the results are read, so no further tick can fall between the two
    // readings.
    pc.SetInterruptsEnabled(false);
    me.runsInside = me.resident->runs;
    me.requestedInside = me.resident->framework.TaskRequested;
    // Back to the prompt's own level, so the framework finds the usual idle state when this
    // handler returns and can serve the request.
    pc.Dos().SetInDos(1);
  }
};

TEST(ResidentScheduling, TickDuringAnotherIdleHandlersDosCallWaits) {
  sim::Machine pc;
  DosCallingIdle earlier;
  earlier.dos = pc.GetVector(0x28);
  pc.SetVector(0x28, pc.EntryFor(&DosCallingIdle::Handle, &earlier, 0));
  ASSERT_EQ(pc.Run<TinyResident>(""), 0);
  TinyResident& resident = *pc.ResidentInstance<TinyResident>();
  earlier.resident = &resident;
  const uint16_t runs = resident.runs;
  pc.Dos().SetInDos(1);  // the prompt waits for a line
  Regs regs{};
  pc.RaiseInterrupt(0x28, regs);
  EXPECT_EQ(earlier.runsInside, runs) << "no run inside the other handler's DOS call";
  EXPECT_EQ(earlier.requestedInside, 1) << "the ticks' request waits";
  EXPECT_EQ(resident.runs, runs + 1) << "served once the idle handler below has returned";
  pc.Dos().SetInDos(0);
}

TEST(ResidentScheduling, BiosVideoOrDiskCallInProgressHoldsTheTaskBack) {
  const struct {
    uint8_t vector;
    bool resultFlagsKept;  // 10h returns with the caller's flags
  } cases[] = {{0x10, false}, {0x13, true}, {0x25, true}, {0x26, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "interrupt " << std::hex << int(c.vector));
    sim::Machine pc;
    SlowService slow;
    const bool farReturn = c.vector == 0x25 || c.vector == 0x26;
    pc.SetVector(c.vector, pc.EntryFor(&SlowService::Handle, &slow, 0, farReturn));
    ASSERT_EQ(pc.Run<TinyResident>(""), 0);
    TinyResident& resident = *pc.ResidentInstance<TinyResident>();
    // Set only after the installation, so calls made while the resident starts pass straight
    // through the slow service.
    slow.resident = &resident;
    pc.Begin<Foreground>("");
    Regs regs{};
    regs.flags = kInterruptFlag;
    PcInterrupt(c.vector, regs);
    EXPECT_EQ(slow.busyInside, 1);
    EXPECT_EQ(slow.runsInside, 0) << "ticks and the idle call came, the task waited";
    EXPECT_EQ(slow.requestedInside, 1);
    EXPECT_EQ(resident.framework.BiosBusyCount, 0);
    // The service sets carry on its way out. For disk calls the caller has to see it, as it
    // reports an error; for video calls the caller's own flags come back, without carry.
    EXPECT_EQ((regs.flags & kCarryFlag) != 0, c.resultFlagsKept);
    pc.Call([&] {
      const uint16_t tick = TickWord();
      while (TickWord() == tick) {
      }
    });
    // More than three ticks were held back, yet they make only one run.
    EXPECT_EQ(resident.runs, 1) << "served at the next tick";
    pc.End();
  }
}

TEST_F(ResidentTest, TickDuringALongRunNeitherStartsNorQueuesAnother) {
  TinyResident& resident = Install();
  // Three ticks take about 165 ms, so a run of 170 ms spans at least three of them wherever it
  // starts.
  resident.during = [](TinyResident&) { PcDelayMs(170); };  // a little over three ticks
  // `runs` goes up at the start of a run, so depth must also be 0 before the run is known to have
  // ended.
  ASSERT_TRUE(pc.AdvanceUntil([&] { return resident.runs == 1 && resident.depth == 0; }, kSecond));
  EXPECT_GE(uint16_t(TickWord() - resident.seen[0].tick), 3) << "ticks came during the run";
  // A tick that lands in the task's own run leaves no request, unlike one that finds DOS or the
  // BIOS busy. Otherwise a slow task would run again straight away.
  EXPECT_EQ(resident.framework.TaskRequested, 0);
  EXPECT_EQ(resident.framework.TaskRunning, 0);
  AdvanceTicks(1);
  EXPECT_EQ(resident.runs, 2) << "the next tick starts the next run";
  EXPECT_EQ(resident.deepest, 1) << "never re-entered";
}

TEST_F(ResidentTest, TaskRunsInItsOwnContextAndTheForegroundGetsItsOwnBack) {
  TinyResident& resident = Install();
  const uint16_t residentPsp = resident.framework.ResidentPsp;
  const uint16_t residentStackSegment = pc.FindProcessByPsp(residentPsp)->stackSegment;
  resident.during = [](TinyResident& me) {
    // Only the first run changes the DTA and PSP. If the second run finds the new values, the
    // framework saved the task's context at the end of the first and did not reset it to the
    // initial one.
    if (me.runs == 1) {
      PcSetDta(PcFarAddressOf(me.dtaBuffer));
      PcSetPsp(kTaskPsp);
    }
    Regs regs{};
    // Raised in both runs; had the program's handler still been in place, it would have counted
    // two breaks.
    PcInterrupt(0x1B, regs);  // Ctrl-Break during the task
  };

  Foreground& program = pc.Begin<Foreground>("");
  const FarPtr ownDta = PcFarAddressOf(program.dta);
  PcSetDta(ownDta);
  const FarPtr dosBreak = PcGetVector(0x1B);
  const FarPtr ownBreak = PcHandlerEntry(&Foreground::CountBreak, &program);
  const FarPtr ownCritical = PcHandlerEntry(&Foreground::FailCall, &program);
  PcSetVector(0x1B, ownBreak);
  PcSetVector(0x24, ownCritical);
  const uint16_t ownPsp = PcGetPsp();
  const FarPtr ownStack = pc.StackPointer();
  pc.Call([&] {
    while (resident.runs < 2) TickWord();
  });

  EXPECT_EQ(resident.seen[0].dta, (FarPtr{0x80, residentPsp}));
  EXPECT_EQ(resident.seen[0].psp, residentPsp);
  EXPECT_EQ(resident.seen[1].dta, PcFarAddressOf(resident.dtaBuffer)) << "the task's change lasts";
  EXPECT_EQ(resident.seen[1].psp, kTaskPsp);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run + 1);
    const TinyResident::Seen& seen = resident.seen[run];
    // The offset equals the full stack size, so each run starts with an empty stack and not where
    // the previous one left off.
    EXPECT_EQ(seen.stack, (FarPtr{sim::ProgramLayout{}.stackBytes, residentStackSegment}))
        << "the top of the resident's own stack";
    EXPECT_TRUE(seen.interruptsEnabled);
    EXPECT_EQ(seen.criticalVector, pc.Dos().RuntimeCriticalEntry()) << "the resident's own";
    EXPECT_NE(seen.breakVector, ownBreak);
    EXPECT_NE(seen.breakVector, dosBreak);
  }
  EXPECT_EQ(program.breaks, 0) << "Ctrl-Break is ignored while the task runs";
  EXPECT_EQ(PcGetDta(), ownDta);
  EXPECT_EQ(PcGetPsp(), ownPsp);
  EXPECT_EQ(pc.StackPointer(), ownStack);
  // Without this the stack checks would prove little: if both shared one segment, the task need
  // not have switched stacks at all.
  EXPECT_NE(ownStack.segment, residentStackSegment);
  EXPECT_EQ(PcGetVector(0x1B), ownBreak);
  EXPECT_EQ(PcGetVector(0x24), ownCritical);
  // The handler entry refers to the program object, so DOS's own vector goes back before the
  // program ends.
  PcSetVector(0x1B, dosBreak);
  pc.End();
}

}  // namespace
