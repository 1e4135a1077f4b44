// The DOS process services of pc/pc.h as interrupt 21h calls: the DTA, the PSP, the InDOS flag
// and memory blocks. Both platforms build them from PcInterrupt, the simulated PC and real DOS.
#include "pc/pc.h"

FarPtr PcGetDta() {
  Regs regs{};
  regs.ax = 0x2F00;
  PcInterrupt(0x21, regs);
  return FarPtr{regs.bx, regs.es};
}

void PcSetDta(FarPtr dta) {
  Regs regs{};
  regs.ax = 0x1A00;
  regs.ds = dta.segment;
  regs.dx = dta.offset;
  PcInterrupt(0x21, regs);
}

uint16_t PcGetPsp() {
  Regs regs{};
  regs.ax = 0x5100;
  PcInterrupt(0x21, regs);
  return regs.bx;
}

void PcSetPsp(uint16_t segment) {
  Regs regs{};
  regs.ax = 0x5000;
  regs.bx = segment;
  PcInterrupt(0x21, regs);
}

FarPtr PcInDosAddress() {
  Regs regs{};
  regs.ax = 0x3400;
  PcInterrupt(0x21, regs);
  return FarPtr{regs.bx, regs.es};
}

bool PcFreeBlock(uint16_t segment) {
  Regs regs{};
  regs.ax = 0x4900;
  regs.es = segment;
  PcInterrupt(0x21, regs);
  return (regs.flags & kCarryFlag) == 0;
}

uint16_t PcAllocateBlock(uint16_t paragraphs) {
  Regs regs{};
  regs.ax = 0x4800;
  regs.bx = paragraphs;
  PcInterrupt(0x21, regs);
  return (regs.flags & kCarryFlag) == 0 ? regs.ax : 0;
}
