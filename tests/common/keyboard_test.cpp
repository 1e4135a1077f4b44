// Tests of the key-buffer and keyboard-mask routines on the simulated PC.
#include "common/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/pic_regs.h"
#include "pc/sim/bios.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "tests/keys.h"

namespace {

// Drives the keyboard routines against the key ring in the BIOS data area and the mask register of
// the master interrupt controller. Keystrokes enter the ring through PushKey, or through the
// simulated keyboard's Type, which needs the keyboard interrupt and some time to pass. KeyWaiting
// and ReadKey then look at and take them from the head. KeyboardTest begins this empty program
// before each test, and its helpers read or place the head and tail directly.
struct Host {
  void Main() {}
};

using namespace keys;  // kEsc, kEnter and the other keys

// The key is typed 10 ms after the wait began; the wait ends within the few port and memory
// accesses of the poll that finds it.
void ExpectTakenJustAfterTyping(sim::Nanos waited) {
  EXPECT_GE(waited, 10 * sim::kMillisecond);
  EXPECT_LT(waited, 10 * sim::kMillisecond + 10 * sim::kMicrosecond);
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { pc.Begin<Host>(""); }
  void TearDown() override { pc.End(); }

  uint16_t Head() { return PcPeekWord(kBiosDataSegment, kBdaKeyHead); }
  uint16_t Tail() { return PcPeekWord(kBiosDataSegment, kBdaKeyTail); }
  // Equal values make an empty ring whose next keystroke goes to that slot; different values make
  // the words from head up to tail count as waiting.
  void SetPointers(uint16_t head, uint16_t tail) {
    PcPokeWord(kBiosDataSegment, kBdaKeyHead, head);
    PcPokeWord(kBiosDataSegment, kBdaKeyTail, tail);
  }
  // Lets the keyboard interrupt deliver whatever has been typed.
  void LetTimePass() { pc.Spend(20 * sim::kMillisecond); }
  // KeyWaiting must come before each ReadKey, which would otherwise wait for a key that nobody
  // types.
  std::vector<uint16_t> DrainKeys() {
    std::vector<uint16_t> keys;
    while (KeyWaiting()) keys.push_back(ReadKey());
    return keys;
  }

  sim::Machine pc;
};

TEST_F(KeyboardTest, EmptyBufferHasNoKeyWaiting) {
  FlushKeys();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(Head(), kBdaKeyBufferStart);
}

TEST_F(KeyboardTest, ReadKeyWaitsForAKeyTypedLater) {
  FlushKeys();
  sim::Nanos start = pc.Now();
  // The keystroke is scheduled before the call because ReadKey does not return until a key is
  // there.
  pc.ScheduleAfter(10 * sim::kMillisecond, [&] { pc.Keyboard().Type(kEnter); });
  EXPECT_EQ(ReadKey(), kEnter);
  ExpectTakenJustAfterTyping(pc.Now() - start);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, ReadingTheLastSlotWrapsTheHead) {
  PcPokeWord(kBiosDataSegment, kBdaKeyBufferLast, kLetterA);
  // With the tail already back at the start, the ring holds exactly one key, the one in the last
  // slot. Taking it must move the head to the start as well, which makes the two equal and the
  // ring empty.
  SetPointers(kBdaKeyBufferLast, kBdaKeyBufferStart);
  EXPECT_EQ(ReadKey(), kLetterA);
  EXPECT_EQ(Head(), kBdaKeyBufferStart);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, ReadKeyNormalisedClearsOnlyTheEnhancedCharacter) {
  struct Case {
    uint16_t typed, expected;
  };
  // Only a low byte of E0h is cleared, so 48E0h becomes 4800h, the same code as keypad cursor up.
  // In E00Dh the E0h is the high byte and the low byte is 0Dh, so the word stays whole.
  const Case cases[] = {
      {0x48E0, 0x4800},  // gray cursor up
      {0xE00D, 0xE00D},  // keypad Enter: E0h in the scan code byte stays
      {0x4800, 0x4800},  // keypad cursor up
      {kLetterA, kLetterA},
  };
  for (const Case& c : cases) {
    PushKey(c.typed);
    EXPECT_EQ(ReadKeyNormalised(), c.expected) << std::hex << c.typed;
  }
}

TEST_F(KeyboardTest, FlushKeysDiscardsWaitingKeystrokes) {
  // Starts the ring away from its first slot, so that the check sees both pointers moved back
  // there and not merely made equal.
  SetPointers(0x0030, 0x0030);
  PushKey(kEnter);
  PushKey(kLetterA);
  ASSERT_TRUE(KeyWaiting());
  FlushKeys();
  EXPECT_EQ(Head(), kBdaKeyBufferStart);
  EXPECT_EQ(Tail(), kBdaKeyBufferStart);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, WaitAnyKeyDiscardsTheKeyAndWhatWasWaiting) {
  // This key is already waiting and must not end the wait; only the Enter typed 10 ms later may.
  PushKey(kLetterA);
  sim::Nanos start = pc.Now();
  pc.ScheduleAfter(10 * sim::kMillisecond, [&] { pc.Keyboard().Type(kEnter); });
  WaitAnyKey();
  ExpectTakenJustAfterTyping(pc.Now() - start);
  LetTimePass();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(Head(), kBdaKeyBufferStart);
}

TEST_F(KeyboardTest, PushKeyAtTheLastSlotWrapsTheTail) {
  SetPointers(kBdaKeyBufferLast, kBdaKeyBufferLast);
  PushKey(kLetterA);
  EXPECT_EQ(Tail(), kBdaKeyBufferStart);
  EXPECT_EQ(PcPeekWord(kBiosDataSegment, kBdaKeyBufferLast), kLetterA);
  EXPECT_EQ(ReadKey(), kLetterA);
}

TEST_F(KeyboardTest, PushKeyLeavesInterruptsEnabled) {
  // PushKey returns with interrupts on even when the caller had turned them off, so a caller
  // cannot keep them off across the call.
  PcDisableInterrupts();
  PushKey(kLetterA);
  EXPECT_TRUE(pc.InterruptsEnabled());
}

// Fifteen keystrokes fill the ring wherever it starts; a sixteenth would make it read as empty,
// so it is dropped and the fifteen stay in order.
TEST_F(KeyboardTest, PushKeyOnAFullBufferKeepsTheWaitingKeystrokes) {
  // The three starts put the wrap at different points of the fifteen pushes; from the last slot it
  // comes after the first.
  for (uint16_t start : {kBdaKeyBufferStart, uint16_t(0x002A), kBdaKeyBufferLast}) {
    SetPointers(start, start);
    std::vector<uint16_t> pushed;
    for (uint16_t i = 0; i < 15; ++i) {
      pushed.push_back(uint16_t(0x1000 + i));
      PushKey(pushed.back());
    }
    // This value lies outside the pushed 1000h to 100Eh, so it would stand out if it replaced a
    // waiting key.
    PushKey(0x2222);
    EXPECT_EQ(DrainKeys(), pushed) << "ring starting at " << std::hex << start;
  }
}

TEST_F(KeyboardTest, PushedAndTypedKeystrokesShareOneQueue) {
  FlushKeys();
  PushKey(kLetterA);
  pc.Keyboard().Type(kEnter);
  // The typed key reaches the ring only through its interrupt. Without this pause the next PushKey
  // could get in ahead of it and change the order.
  LetTimePass();
  PushKey(0x3920);
  EXPECT_EQ(DrainKeys(), (std::vector<uint16_t>{kLetterA, kEnter, 0x3920}));
}

TEST_F(KeyboardTest, DisableKeyboardIrqHoldsKeystrokesUntilEnabled) {
  FlushKeys();
  DisableKeyboardIrq();
  EXPECT_EQ(PcInPort(kPicMasterMask) & kKeyboardIrqMask, kKeyboardIrqMask);
  pc.Keyboard().Type(kEnter);
  LetTimePass();
  EXPECT_FALSE(KeyWaiting());

  EnableKeyboardIrq();
  EXPECT_EQ(PcInPort(kPicMasterMask) & kKeyboardIrqMask, 0);
  // The key typed while the line was masked is held back, not lost: it arrives once the mask bit
  // is clear and time passes.
  LetTimePass();
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), kEnter);
}

TEST_F(KeyboardTest, KeyboardMaskLeavesTheOtherLinesAlone) {
  // The starting mask is the reference: after each call only the keyboard's bit may differ from
  // it.
  const uint8_t before = PcInPort(kPicMasterMask);
  DisableKeyboardIrq();
  EXPECT_EQ(PcInPort(kPicMasterMask), before | kKeyboardIrqMask);
  EnableKeyboardIrq();
  EXPECT_EQ(PcInPort(kPicMasterMask), before & ~kKeyboardIrqMask);
  EXPECT_TRUE(pc.InterruptsEnabled());
}

TEST_F(KeyboardTest, SetTypematicTurnsTheRateIntoTheBiosCode) {
  struct Case {
    uint8_t rate, delay, bl;
  };
  // The BIOS code runs against the rate, as 31 minus the rate: 31 gives 0, 0 gives 31 and 20 gives
  // 11. The delay is passed on unchanged.
  const Case cases[] = {{31, 0, 0}, {0, 3, 31}, {20, 1, 11}};
  for (const Case& c : cases) {
    SetTypematic(c.rate, c.delay);
    EXPECT_EQ(pc.Bios().TypematicRate(), c.bl) << int(c.rate);
    EXPECT_EQ(pc.Bios().TypematicDelay(), c.delay) << int(c.rate);
  }
}

}  // namespace
