// The simulated PC's BIOS keyboard services: the 83-key and enhanced functions, the buffer's bounds
// and the wait for a key.
#include "pc/sim/bios.h"

#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/pic_regs.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "pc/sim/pic8259.h"

namespace {

using sim::kMillisecond;

struct Host {
  void Main() {}
};

Regs Keyboard(uint16_t ax, uint16_t cx = 0) {
  Regs regs{};
  regs.ax = ax;
  regs.cx = cx;
  PcInterrupt(0x16, regs);
  return regs;
}

TEST(BiosKeyboard, OldFunctionsGiveEnhancedKeysInTheirOldFormAndNewOnesAsStored) {
  const struct {
    const char* name;
    uint16_t stored, old;
  } cases[] = {
      {"grey Up", 0x48E0, 0x4800},        {"grey Delete", 0x53E0, 0x5300},
      {"keypad Enter", 0xE00D, 0x1C0D},   {"Ctrl+keypad Enter", 0xE00A, 0x1C0A},
      {"keypad /", 0xE02F, 0x352F},       {"letter", 0x1E61, 0x1E61},
      {"Alt+keypad 224", 0x00E0, 0x00E0},  // character E0h typed with Alt: no key behind it
  };
  sim::Machine pc;
  pc.Begin<Host>("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const uint8_t peek : {0x01, 0x11}) {
      ASSERT_EQ(Keyboard(0x0500, c.stored).ax & 0xFF, 0);
      EXPECT_EQ(Keyboard(uint16_t(peek << 8)).ax, peek == 0x01 ? c.old : c.stored);
      Keyboard(0x1000);
    }
    for (const uint8_t read : {0x00, 0x10}) {
      Keyboard(0x0500, c.stored);
      EXPECT_EQ(Keyboard(uint16_t(read << 8)).ax, read == 0x00 ? c.old : c.stored);
    }
  }
  pc.End();
}

TEST(BiosKeyboard, StoreKeystrokeKeepsToTheBufferBoundsInTheDataArea) {
  sim::Machine pc;
  pc.Begin<Host>("");
  // A buffer of three slots moved to 40:A0h..40:A5h: two keystrokes fit, as in any ring.
  PcPokeWord(kBiosDataSegment, 0x80, 0x00A0);
  PcPokeWord(kBiosDataSegment, 0x82, 0x00A6);
  PcPokeWord(kBiosDataSegment, kBdaKeyHead, 0x00A4);
  PcPokeWord(kBiosDataSegment, kBdaKeyTail, 0x00A4);
  EXPECT_EQ(Keyboard(0x0500, 0x1E61).ax & 0xFF, 0);
  EXPECT_EQ(PcPeekWord(kBiosDataSegment, kBdaKeyTail), 0x00A0) << "wrapped at 40:82h";
  EXPECT_EQ(Keyboard(0x0500, 0x3062).ax & 0xFF, 0);
  EXPECT_EQ(Keyboard(0x0500, 0x2E63).ax & 0xFF, 1) << "full";
  EXPECT_EQ(PcPeekWord(kBiosDataSegment, 0x00A4), 0x1E61);
  EXPECT_EQ(PcPeekWord(kBiosDataSegment, 0x00A0), 0x3062);
  EXPECT_EQ(Keyboard(0x1000).ax, 0x1E61);
  EXPECT_EQ(PcPeekWord(kBiosDataSegment, kBdaKeyHead), 0x00A0) << "the head wraps there too";
  pc.Keyboard().Type(0x2E63);
  pc.Advance(10 * kMillisecond);
  EXPECT_EQ(PcPeekWord(kBiosDataSegment, 0x00A2), 0x2E63) << "the keyboard interrupt as well";
  pc.End();
}

// A timer hook that counts the ticks it sees.
struct TickCounter {
  FarPtr previous{0, 0};
  int ticks = 0;
  static void Tick(void* self, Regs& regs) {
    auto& me = *static_cast<TickCounter*>(self);
    ++me.ticks;
    PcCallAsInterrupt(me.previous, regs);
  }
  void Main() {}
};

TEST(BiosKeyboard, WaitForAKeyEnablesInterruptsWhileItWaits) {
  sim::Machine pc;
  TickCounter& counter = pc.Begin<TickCounter>("");
  counter.previous = PcGetVector(0x08);
  PcSetVector(0x08, PcHandlerEntry(&TickCounter::Tick, &counter));
  pc.ScheduleAfter(550 * kMillisecond, [&] { pc.Keyboard().Type(0x011B); });
  PcDisableInterrupts();
  EXPECT_EQ(Keyboard(0x0000).ax, 0x011B);
  EXPECT_FALSE(pc.InterruptsEnabled()) << "the caller's flag comes back";
  PcEnableInterrupts();
  EXPECT_GE(counter.ticks, 10) << "ticks went on during the wait";
  PcSetVector(0x08, counter.previous);
  pc.End();
}

// A driver's handler of IRQ 5 that keeps its level in service until the test ends it.
struct SlowDriver {
  int calls = 0;
  static void Irq(void* self, Regs& /*regs*/) { ++static_cast<SlowDriver*>(self)->calls; }
  void Main() {}
};

TEST(BiosInterrupts, StrayRequestsEndWithAnEndOfInterruptAndASpuriousOneWithout) {
  sim::Machine pc;
  SlowDriver& driver = pc.Begin<SlowDriver>("");
  PcOutPort(kPicMasterMask, 0x00);
  pc.Pic().SetIrqLine(4, true);  // a serial port that nobody drives
  pc.Advance(kMillisecond);
  EXPECT_EQ(pc.Pic().InService(false), 0x00) << "the BIOS ended the stray IRQ 4";
  EXPECT_GT(pc.Pic().EndOfInterruptCount(false), 0u);

  PcSetVector(0x0D, PcHandlerEntry(&SlowDriver::Irq, &driver));
  pc.Pic().SetIrqLine(5, true);
  pc.Advance(kMillisecond);
  EXPECT_EQ(driver.calls, 1) << "IRQ 5, below the stray IRQ 4, still gets through";
  ASSERT_EQ(pc.Pic().InService(false), 0x20);

  // IRQ 3 comes and goes while interrupts are off: the CPU acknowledges a spurious IRQ 7.
  PcDisableInterrupts();
  pc.Pic().SetIrqLine(3, true);
  pc.Pic().SetIrqLine(3, false);
  const uint64_t eois = pc.Pic().EndOfInterruptCount(false);
  PcEnableInterrupts();
  EXPECT_EQ(pc.Pic().EndOfInterruptCount(false), eois) << "no end of interrupt for it";
  EXPECT_EQ(pc.Pic().InService(false), 0x20) << "which would have ended IRQ 5";
  pc.Pic().SetIrqLine(5, false);
  PcOutPort(kPicMasterCommand, kPicEndOfInterrupt);
  pc.End();
}

}  // namespace
