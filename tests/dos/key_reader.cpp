// KEYREAD: the keyboard services of the BIOS (16h), polled under a limit of timer ticks.
#include "tests/dos/key_reader.h"

#include "pc/bios_data.h"  // kBdaTickCount: the low word of the tick count
#include "pc/pc.h"         // PcInterrupt, PcParam, PcPeekWord, PcWrite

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

uint16_t KeyReader::NumberParameter(uint8_t index, uint16_t fallback) {
  char text[6];
  const uint8_t length = PcParam(index, text, sizeof text);
  if (length == 0) return fallback;
  uint16_t value = 0;
  for (uint8_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = uint16_t(value * 10 + (text[i] - '0'));
  }
  return value;
}

void KeyReader::WriteWord(uint16_t word) {
  static const char kDigits[] = "0123456789ABCDEF";
  char line[6];
  for (int i = 0; i < 4; ++i) line[i] = kDigits[(word >> (12 - 4 * i)) & 0x0F];
  line[4] = '\r';
  line[5] = '\n';
  PcWrite(TextView{line, 6});
}

void KeyReader::Main() {
  const uint16_t wanted = NumberParameter(1, 1);
  const uint16_t ticks = NumberParameter(2, kDefaultTicks);
  const uint16_t start = TickCount();
  uint8_t count = 0;
  while (count < wanted && uint16_t(TickCount() - start) < ticks) {
    if (!KeyWaiting()) continue;
    WriteWord(ReadKey());
    ++count;
  }
  PcExit(count);
}
