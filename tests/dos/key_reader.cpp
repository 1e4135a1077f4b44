// KEYREAD: the keyboard services of the BIOS (16h), polled under a limit of timer ticks.
#include "tests/dos/key_reader.h"

#include "common/hex.h"            // WordToHex
#include "common/text_output.h"    // WriteLine
#include "pc/bios_data.h"          // kBdaTickCount: the low word of the tick count
#include "pc/pc.h"                 // PcInterrupt, PcPeekWord
#include "tests/dos/parameters.h"  // NumberParameter

namespace {

constexpr uint8_t kKeyboardServices = 0x16;
constexpr uint16_t kReadKey = 0x0000;   // AH 00h: the next keystroke, taken from the buffer
constexpr uint16_t kPeekKey = 0x0100;   // AH 01h: ZF clear when a keystroke waits
constexpr uint16_t kDefaultTicks = 90;  // about five seconds

bool KeyWaiting() {
  Regs regs{};
  regs.ax = kPeekKey;
  PcInterrupt(kKeyboardServices, regs);
  return (regs.flags & kZeroFlag) == 0;
}

uint16_t ReadKey() {
  Regs regs{};
  regs.ax = kReadKey;
  PcInterrupt(kKeyboardServices, regs);
  return regs.ax;
}

uint16_t TickCount() {
  return PcPeekWord(kBiosDataSegment, kBdaTickCount);
}

}  // namespace

void KeyReader::Main() {
  const uint16_t wanted = NumberParameter(1, 1);
  const uint16_t ticks = NumberParameter(2, kDefaultTicks);
  const uint16_t start = TickCount();
  uint8_t count = 0;
  while (count < wanted && uint16_t(TickCount() - start) < ticks) {
    if (!KeyWaiting()) continue;
    WriteLine(WordToHex(ReadKey()).View());
    ++count;
  }
  PcExit(count);
}
