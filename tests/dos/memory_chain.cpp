// MEMCHAIN: walks DOS's chain of memory arena headers from the first one, which the list of lists
// (21h, 52h) names in the word before it. Each header: 'M' or 'Z' (the last), the owner's PSP
// (0: free), the size in paragraphs, and from offset 8 the owner's name.
#include "tests/dos/memory_chain.h"

#include "pc/pc.h"

namespace {

void Say(const char* text, uint16_t length) {
  PcWrite(TextView{text, length});
}

void SayHex(uint16_t value) {
  char text[4];
  for (int i = 0; i < 4; ++i) text[i] = "0123456789ABCDEF"[(value >> (12 - 4 * i)) & 0xF];
  Say(text, 4);
}

void SayDecimal(uint32_t value) {
  char text[10];
  uint8_t at = sizeof text;
  do {
    text[--at] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Say(text + at, uint16_t(sizeof text - at));
}

constexpr uint16_t kLastBlocks = 64;  // a broken chain ends the list

}  // namespace

void MemoryChain::Main() {
  Regs regs{};
  regs.ax = 0x5200;
  PcInterrupt(0x21, regs);
  uint16_t header = PcPeekWord(regs.es, uint16_t(regs.bx - 2));
  for (uint16_t count = 0; count < kLastBlocks; ++count) {
    const uint8_t kind = PcPeekByte(header, 0);
    const uint16_t owner = PcPeekWord(header, 1);
    const uint16_t paragraphs = PcPeekWord(header, 3);
    char name[8];
    uint16_t length = 0;
    while (length < 8) {
      const char c = char(PcPeekByte(header, uint16_t(8 + length)));
      if (c < '!' || c > '~') break;
      name[length++] = c;
    }
    SayHex(header);
    Say(" ", 1);
    SayHex(owner);
    Say(" ", 1);
    SayDecimal(uint32_t(paragraphs) * 16);
    Say(" ", 1);
    Say(name, length);
    Say("\r\n", 2);
    if (kind != 'M') return;
    header = uint16_t(header + paragraphs + 1);
  }
}
