// TICKWAIT: counts BIOS timer ticks.
#include "tests/dos/tick_wait.h"

#include "common/text_output.h"    // WriteText, WriteDecimal, WriteLine
#include "pc/bios_data.h"          // kBdaTickCount: the low word of the tick count
#include "pc/pc.h"                 // PcParam, PcPeekWord
#include "tests/dos/parameters.h"  // NumberParameter

namespace {

uint16_t TickCount() {
  return PcPeekWord(kBiosDataSegment, kBdaTickCount);
}

bool CountRequested() {
  char text[3];
  return PcParam(2, text, sizeof text) == 2 && text[0] == '/' && (text[1] == 'C' || text[1] == 'c');
}

}  // namespace

// The count starts at a tick's edge, so every tick counted is a whole one.
void TickWait::Main() {
  const uint16_t ticks = NumberParameter(1, 1);
  const uint16_t edge = TickCount();
  while (TickCount() == edge) {
  }
  const uint16_t start = TickCount();
  uint32_t loops = 0;
  while (uint16_t(TickCount() - start) < ticks) ++loops;
  if (!CountRequested() || ticks == 0) return;
  WriteText("LOOPS PER TICK: ");
  WriteDecimal(loops / ticks);
  WriteLine("");
}
