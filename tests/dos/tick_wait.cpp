// TICKWAIT: counts BIOS timer ticks.
#include "tests/dos/tick_wait.h"

#include "pc/bios_data.h"  // kBdaTickCount: the low word of the tick count
#include "pc/pc.h"         // PcParam, PcPeekWord

namespace {

uint16_t TicksAsked() {
  char text[6];
  const uint8_t length = PcParam(1, text, sizeof text);
  if (length == 0) return 1;
  uint16_t ticks = 0;
  for (uint8_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    ticks = uint16_t(ticks * 10 + (text[i] - '0'));
  }
  return ticks;
}

uint16_t TickCount() {
  return PcPeekWord(kBiosDataSegment, kBdaTickCount);
}

}  // namespace

void TickWait::Main() {
  const uint16_t ticks = TicksAsked();
  const uint16_t start = TickCount();
  while (uint16_t(TickCount() - start) < ticks) {
  }
}
