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

bool CountRequested() {
  char text[3];
  return PcParam(2, text, sizeof text) == 2 && text[0] == '/' && (text[1] == 'C' || text[1] == 'c');
}

void WriteNumber(uint32_t value) {
  char digits[10];
  uint8_t count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char line[12];
  for (uint8_t i = 0; i < count; ++i) line[i] = digits[count - 1 - i];
  line[count] = '\r';
  line[count + 1] = '\n';
  PcWrite(TextView{line, uint16_t(count + 2)});
}

}  // namespace

// The count starts at a tick's edge, so every tick counted is a whole one.
void TickWait::Main() {
  const uint16_t ticks = TicksAsked();
  const uint16_t edge = TickCount();
  while (TickCount() == edge) {
  }
  const uint16_t start = TickCount();
  uint32_t loops = 0;
  while (uint16_t(TickCount() - start) < ticks) ++loops;
  if (!CountRequested() || ticks == 0) return;
  PcWrite(TextView{"LOOPS PER TICK: ", 16});
  WriteNumber(loops / ticks);
}
