// The keyboard of the simulated PC: make and break codes, prefix bytes, typematic repeat.
#include "pc/sim/keyboard_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/sim/machine.h"

namespace {

using sim::kMillisecond;

// Keystrokes have the BIOS form: here scan code 1Eh in the high byte and the character 61h in the
// low one.
constexpr uint16_t kLetterA = 0x1E61;
// The low byte E0h marks the grey key; the scan code 48h alone would not tell it from the
// keypad's.
constexpr uint16_t kGreyUp = 0x48E0;
constexpr uint16_t kKeypadEnter = 0xE00D;

// A resident-style keyboard hook: it reads port 60h as a hook that watches scan codes does, then
// chains to the BIOS, and records what it saw.
struct ScanWatcher {
  FarPtr bios{0, 0};
  std::vector<uint8_t> scans;
  // Reading the port first does not rob the BIOS of the byte: port 60h repeats the last byte until
  // another arrives, so both see the same code.
  static void Hook(void* self, Regs& regs) {
    auto& me = *static_cast<ScanWatcher*>(self);
    me.scans.push_back(PcInPort(0x60));
    PcCallAsInterrupt(me.bios, regs);
  }
  void Main() {}
};

class KeyboardControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watcher = &pc.Begin<ScanWatcher>("");
    watcher->bios = PcGetVector(0x09);
    PcSetVector(0x09, PcHandlerEntry(&ScanWatcher::Hook, watcher));
  }
  // The vector goes back to the BIOS before the program that owns the watcher ends, so no
  // interrupt can reach a hook whose object is gone.
  void TearDown() override {
    PcSetVector(0x09, watcher->bios);
    pc.End();
  }
  // Walks the BIOS ring buffer from head to tail without removing anything, so it can be called
  // repeatedly. Equal head and tail mean empty. The last slot is still read before the position
  // wraps to the start.
  std::vector<uint16_t> StoredKeys() {
    std::vector<uint16_t> keys;
    for (uint16_t at = PcPeekWord(kBiosDataSegment, kBdaKeyHead);
         at != PcPeekWord(kBiosDataSegment, kBdaKeyTail);
         at = at >= kBdaKeyBufferLast ? kBdaKeyBufferStart : uint16_t(at + 2)) {
      keys.push_back(PcPeekWord(kBiosDataSegment, at));
    }
    return keys;
  }

  sim::Machine pc;
  ScanWatcher* watcher = nullptr;
};

TEST_F(KeyboardControllerTest, EveryMakeAndBreakIsOneInterruptAndOnlyTheMakeStoresAKey) {
  // A break code is the make code with bit 7 set, 1Eh giving 9Eh, and the E0h prefix precedes
  // both. The keystroke's high byte is not always the scan code: 7800h is sent as 02h and 8500h as
  // 57h.
  const struct {
    const char* name;
    uint16_t keystroke;
    std::vector<uint8_t> scans;
  } cases[] = {
      {"letter", kLetterA, {0x1E, 0x9E}},
      {"grey cursor key", kGreyUp, {0xE0, 0x48, 0xE0, 0xC8}},
      {"keypad Enter", kKeypadEnter, {0xE0, 0x1C, 0xE0, 0x9C}},
      {"Alt+1, a digit key", 0x7800, {0x02, 0x82}},
      {"F11", 0x8500, {0x57, 0xD7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    watcher->scans.clear();
    // Moving the head up to the tail discards the previous case's key.
    PcPokeWord(kBiosDataSegment, kBdaKeyHead, PcPeekWord(kBiosDataSegment, kBdaKeyTail));
    pc.Keyboard().Type(c.keystroke);
    // No time has passed since Type, so all bytes are still waiting, four for a prefixed key.
    EXPECT_EQ(pc.Keyboard().Queued(), c.scans.size());
    pc.Advance(20 * kMillisecond);
    EXPECT_EQ(watcher->scans, c.scans);
    EXPECT_EQ(StoredKeys(), std::vector<uint16_t>{c.keystroke});
    EXPECT_EQ(pc.Keyboard().Queued(), 0u);
  }
}

TEST_F(KeyboardControllerTest, ReleaseAloneStoresNothingAndUnpressedKeysSendNoBreak) {
  pc.Keyboard().Press(kLetterA);
  pc.Advance(5 * kMillisecond);
  ASSERT_EQ(StoredKeys().size(), 1u);
  pc.Keyboard().Release(kLetterA);
  pc.Keyboard().Release(kGreyUp);  // never pressed
  pc.Advance(5 * kMillisecond);
  EXPECT_EQ(watcher->scans, (std::vector<uint8_t>{0x1E, 0x9E}));
  EXPECT_EQ(StoredKeys().size(), 1u) << "the release stored nothing";
}

TEST_F(KeyboardControllerTest, NextByteWaitsUntilPort60hIsRead) {
  // Sets only the keyboard's bit in the interrupt mask and keeps the other lines as they were.
  PcOutPort(0x21, uint8_t(PcInPort(0x21) | 0x02));  // IRQ 1 masked: nobody reads port 60h
  pc.Keyboard().Type(kLetterA);
  pc.Advance(20 * kMillisecond);
  EXPECT_EQ(PcInPort(0x64) & 0x01, 0x01) << "the make code waits in the output buffer";
  // The make code still counts as queued while it sits unread, and the break code is held back
  // behind it even after 20 ms.
  EXPECT_EQ(pc.Keyboard().Queued(), 2u);
  EXPECT_EQ(PcInPort(0x60), 0x1E);
  EXPECT_EQ(PcInPort(0x64) & 0x01, 0x00);
  EXPECT_EQ(PcInPort(0x60), 0x1E) << "read again, the last byte stays";
  pc.Advance(2 * kMillisecond);
  EXPECT_EQ(PcInPort(0x60), 0x9E) << "then the break code follows";
  PcOutPort(0x21, uint8_t(PcInPort(0x21) & ~0x02));
}

TEST_F(KeyboardControllerTest, HeldKeyRepeatsAtTheTypematicRateUntilReleased) {
  const struct {
    uint8_t rate, delay;
    sim::Nanos held;
    size_t makes;  // the press and its repeats
  } cases[] = {
      {0x0B, 1, 1000 * kMillisecond, 1 + 6},  // 500 ms, then every 91.7 ms
      {0x00, 0, 400 * kMillisecond, 1 + 5},   // 250 ms, then every 33.3 ms
      {0x1F, 3, 900 * kMillisecond, 1},       // 1 s: released before the first repeat
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << int(c.rate) << " delay " << int(c.delay));
    Regs regs{};
    regs.ax = 0x0305;
    // The delay goes in BH and the rate in BL, so the delay is the high byte.
    regs.bx = MakeWord(c.delay, c.rate);
    PcInterrupt(0x16, regs);
    PcPokeWord(kBiosDataSegment, kBdaKeyHead, PcPeekWord(kBiosDataSegment, kBdaKeyTail));
    watcher->scans.clear();
    pc.Keyboard().Press(kLetterA);
    pc.Advance(c.held);
    pc.Keyboard().Release(kLetterA);
    // Long enough for a key that went on repeating to add further make codes and show up below.
    pc.Advance(200 * kMillisecond);
    // Repeats send the make code again with no break between them; the single break code follows
    // the release.
    std::vector<uint8_t> expected(c.makes, 0x1E);
    expected.push_back(0x9E);
    EXPECT_EQ(watcher->scans, expected);
    EXPECT_EQ(StoredKeys(), std::vector<uint16_t>(c.makes, kLetterA));
  }
}

TEST_F(KeyboardControllerTest, OnlyTheKeyPressedLastRepeats) {
  pc.Keyboard().Press(kLetterA);
  pc.Advance(100 * kMillisecond);
  pc.Keyboard().Press(kGreyUp);
  // The cursor key's repeats come 500 and 591.7 ms after its press; the third, at 683.3 ms, would
  // be too late. The letter had been down for only 100 ms and had not begun to repeat.
  pc.Advance(650 * kMillisecond);  // 500 ms delay, then two repeats 91.7 ms apart
  pc.Keyboard().Release(kGreyUp);
  pc.Advance(500 * kMillisecond);  // the letter, still held, does not take over
  pc.Keyboard().Release(kLetterA);
  pc.Advance(10 * kMillisecond);
  EXPECT_EQ(StoredKeys(), (std::vector<uint16_t>{kLetterA, kGreyUp, kGreyUp, kGreyUp}));
  EXPECT_EQ(watcher->scans.back(), 0x9E) << "the letter's break code comes last";
}

}  // namespace
