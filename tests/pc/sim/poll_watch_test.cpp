// Skipping the turns of a program that only polls: fewer turns, never a different virtual time.
#include "pc/sim/poll_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/sim/bios.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"

namespace {

using sim::kMillisecond;
using sim::Nanos;

constexpr uint16_t kCom1 = 0x3F8;
constexpr uint16_t kFreeSegment = 0x5000;  // memory no program of these tests owns

struct Program {
  static void DoNothing(void* /*self*/, Regs& /*regs*/) {}
  void Main() {}
};

sim::MachineOptions Skipping(bool fastForward) {
  sim::MachineOptions options;
  options.fastForwardPolling = fastForward;
  return options;
}

uint8_t TickByte() {
  return PcPeekByte(kBiosDataSegment, kBdaTickCount);
}

// What a polling loop saw: each change of what it watched, with the time it saw it.
struct Seen {
  std::vector<std::pair<Nanos, uint64_t>> changes;
  Nanos end = 0;
  uint64_t turns = 0;
};

// One turn's work besides reading the tick count; returns what it read, if anything.
using Turn = std::function<uint64_t()>;

struct Loop {
  const char* name;
  // Called inside the program run before the loop starts: prepares the machine, gives the turn.
  std::function<Turn(sim::Machine&)> prepare;
  bool skipped;
};

// Runs `loop` until the tick count has changed three times.
Seen Poll(const Loop& loop, bool fastForward) {
  sim::Machine pc(Skipping(fastForward));
  pc.Begin<Program>("");
  const Turn turn = loop.prepare(pc);
  Seen seen;
  pc.Call([&] {
    uint64_t last = ~uint64_t(0);
    int tickChanges = -1;
    while (tickChanges < 3) {
      const uint64_t watched = turn() << 8 | TickByte();
      ++seen.turns;
      if (watched == last) continue;
      if ((watched & 0xFF) != (last & 0xFF)) ++tickChanges;
      seen.changes.push_back({pc.Now(), watched});
      last = watched;
    }
  });
  seen.end = pc.Now();
  pc.End();
  return seen;
}

const Loop kLoops[] = {
    {"the tick count alone", [](sim::Machine&) { return Turn([] { return uint64_t(0); }); }, true},
    {"keystroke waiting? (16h function 01h)",
     [](sim::Machine&) {
       return Turn([] {
         Regs regs{};
         regs.ax = 0x0100;
         PcInterrupt(0x16, regs);
         return uint64_t(regs.flags & kZeroFlag);
       });
     },
     true},
    {"interrupts off around the read",
     [](sim::Machine&) {
       return Turn([] {
         const uint16_t flags = PcSaveFlagsAndDisable();
         const uint8_t tick = TickByte();
         PcRestoreFlags(flags);
         PcDisableInterrupts();
         PcEnableInterrupts();
         return uint64_t(tick);
       });
     },
     true},
    {"the line status while bytes go out, and a vector",
     [](sim::Machine& pc) {
       for (uint8_t byte : {0x41, 0x42, 0x43}) pc.OutPort(kCom1 + kUartData, byte);
       return Turn([] {
         return uint64_t(PcInPort(kCom1 + kUartLsr)) << 32 | FarLinear(PcGetVector(0x1C));
       });
     },
     true},
    {"a write each turn",
     [](sim::Machine&) {
       return Turn([] {
         PcPokeByte(kFreeSegment, 0, 0x55);
         return uint64_t(PcPeekByte(kFreeSegment, 0));
       });
     },
     false},
    {"another address each turn",
     [](sim::Machine&) {
       return Turn([offset = uint16_t(0)]() mutable {
         PcPeekByte(kFreeSegment, offset++);
         return uint64_t(0);
       });
     },
     false},
    {"the receive buffer while bytes come in",
     [](sim::Machine& pc) {
       const uint8_t bytes[] = {1, 2, 3, 4, 5};
       pc.Uart(1).SendToUart(bytes, sizeof bytes);
       return Turn([] { return uint64_t(PcInPort(kCom1 + kUartData)); });
     },
     false},
    {"a handler of the program's own",
     [](sim::Machine&) {
       const FarPtr entry = PcHandlerEntry(&Program::DoNothing, nullptr);
       return Turn([entry] {
         Regs regs{};
         PcCallAsInterrupt(entry, regs);
         return uint64_t(0);
       });
     },
     false},
};

TEST(SimPollWatch, PollingLoopsSeeEveryChangeAtTheSameTimeAndOnlyPureOnesTurnLess) {
  for (const Loop& loop : kLoops) {
    SCOPED_TRACE(loop.name);
    const Seen turning = Poll(loop, false);
    const Seen skipping = Poll(loop, true);
    EXPECT_EQ(skipping.changes, turning.changes);
    EXPECT_EQ(skipping.end, turning.end);
    ASSERT_GE(turning.changes.size(), 4u);
    if (loop.skipped) {
      EXPECT_LT(skipping.turns * 20, turning.turns)
          << skipping.turns << " turns with the skip, " << turning.turns << " without";
    } else {
      EXPECT_EQ(skipping.turns, turning.turns);
    }
  }
}

// A poll that nothing will ever end: the stall stops it at the very time it would have without
// the skip, after a small share of the turns.
struct StuckPoller {
  static inline uint64_t turns = 0;
  void Main() {
    while (PcPeekByte(kFreeSegment, 0) == 0) ++turns;
  }
};

TEST(SimPollWatch, AStuckPollStopsWithTheStallAtTheSameTimeAfterFewTurns) {
  Nanos stoppedAt[2] = {};
  uint64_t turns[2] = {};
  for (const bool fastForward : {false, true}) {
    sim::MachineOptions options = Skipping(fastForward);
    options.stallLimit = 2 * sim::kSecond;
    sim::Machine pc(options);
    StuckPoller::turns = 0;
    EXPECT_THROW(pc.Run<StuckPoller>(""), sim::SimError);
    stoppedAt[fastForward] = pc.Now();
    turns[fastForward] = StuckPoller::turns;
  }
  EXPECT_EQ(stoppedAt[true], stoppedAt[false]);
  EXPECT_GT(stoppedAt[true], 2 * sim::kSecond);
  EXPECT_LT(turns[true] * 1000, turns[false]) << turns[true] << " turns against " << turns[false];
}

// The waits inside the simulation: the BIOS's wait for a key and the run-time's delay.
TEST(SimPollWatch, KeyWaitAndDelayEndAtTheSameTimesWithTheSkip) {
  std::vector<Nanos> times[2];  // the key read, the long delay's end, the short one's, the ticks
  for (const bool fastForward : {false, true}) {
    sim::Machine pc(Skipping(fastForward));
    pc.Begin<Program>("");
    pc.ScheduleAfter(300 * kMillisecond, [&] { pc.Keyboard().Type(0x1C0D); });
    Regs regs{};
    PcInterrupt(0x16, regs);
    EXPECT_EQ(regs.ax, 0x1C0D);
    times[fastForward].push_back(pc.Now());
    PcDelayMs(250);
    times[fastForward].push_back(pc.Now());
    PcDelayMs(1);
    times[fastForward].push_back(pc.Now());
    times[fastForward].push_back(pc.Bios().Ticks());
    pc.End();
  }
  EXPECT_EQ(times[true], times[false]);
  EXPECT_GE(times[true][1] - times[true][0], 250 * kMillisecond);
  EXPECT_LT(times[true][1] - times[true][0], 251 * kMillisecond);
  EXPECT_EQ(times[true][3], 10u) << "ticks are served while the delay waits";
}

}  // namespace
