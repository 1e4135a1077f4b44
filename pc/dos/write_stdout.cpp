// Standard output through DOS handle 1, so that redirection works.
#include "pc/dos/console.h"
#include "pc/dos/runtime.h"

void PcWrite(TextView text) {
  if (text.length == 0) return;
  Regs regs{};
  regs.ax = 0x4000;
  regs.bx = 1;
  regs.cx = text.length;
  regs.dx = uint16_t(uintptr_t(text.chars));
  regs.ds = DataSegment();
  DosCall(regs);
}
