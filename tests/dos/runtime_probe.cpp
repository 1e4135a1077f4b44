// RUNPROBE: the DOS run-time seen from a program. Each case prints what it finds, one line per
// fact, for tests/dos/runtime_dosbox.py to compare.
#include "tests/dos/runtime_probe.h"

#include "pc/bios_data.h"  // kBiosDataSegment, kBdaTickCount

namespace {

void Say(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  PcWrite(TextView{text, length});
}

void SayCheck(const char* what, bool ok) {
  Say(what);
  Say(ok ? " ok\r\n" : " WRONG\r\n");
}

void SayHex(uint16_t value) {
  char text[5];
  for (int i = 0; i < 4; ++i) text[i] = "0123456789ABCDEF"[(value >> (12 - 4 * i)) & 0xF];
  text[4] = 0;
  Say(text);
}

bool ParamIs(const char* name) {
  char text[12];
  const uint8_t length = PcParam(1, text, sizeof text);
  uint8_t i = 0;
  while (i < length && name[i] != 0 && (text[i] | 0x20) == name[i]) ++i;
  return i == length && name[i] == 0;
}

uint16_t TickCount() {
  return PcPeekWord(kBiosDataSegment, kBdaTickCount);
}

// Nothing writes it: .bss must come zeroed.
uint8_t untouched[256];

}  // namespace

void RuntimeProbe::Main() {
  if (ParamIs("start")) Start();
  if (ParamIs("heap")) HeapOverflow();
  if (ParamIs("divide")) DivideByZero();
  if (ParamIs("break")) CtrlC();
  if (ParamIs("critical")) CriticalError();
  if (ParamIs("vectors")) StartupVectors();
  if (ParamIs("flags")) FlagsKept();
  if (ParamIs("far")) FarMemory();
  if (ParamIs("absolute")) AbsoluteRead();
}

// The machine state the start-up leaves for C++: DS = ES = SS, DF = 0, the upper half of ESP
// zero, .bss cleared, the DOS block cut to the program's size with PSP:02h at its end.
void RuntimeProbe::Start() {
  uint16_t ds, es, ss, flags;
  uint32_t esp;
  asm volatile(
      "movw %%ds, %0\n\tmovw %%es, %1\n\tmovw %%ss, %2\n\tpushfw\n\tpopw %3\n\tmovl %%esp, %4"
      : "=r"(ds), "=r"(es), "=r"(ss), "=r"(flags), "=r"(esp));
  SayCheck("segments", ds == es && es == ss);
  SayCheck("direction", (flags & 0x0400) == 0);
  SayCheck("stack pointer", (esp >> 16) == 0);
  bool zero = true;
  for (uint8_t byte : untouched) zero = zero && byte == 0;
  SayCheck("bss", zero);
  const uint16_t psp = PcGetPsp();
  const uint16_t blockParagraphs = PcPeekWord(uint16_t(psp - 1), 3);  // the block's arena header
  SayCheck("block end", PcPeekWord(psp, 2) == psp + blockParagraphs);
  SayCheck("block cut", blockParagraphs < 0x2000);
  // A child program needs the memory the cut gave back.
  const uint16_t block = PcAllocateBlock(0x1000);
  SayCheck("memory after the block", block != 0);
  if (block != 0) PcFreeBlock(block);
}

void RuntimeProbe::InstallCleanup() {
  previousCleanup_ = PcSetCleanup(CleanupLink{&Cleanup, this});
}

void RuntimeProbe::Cleanup(void* self) {
  auto& me = *static_cast<RuntimeProbe*>(self);
  if (me.previousTimer_.segment != 0) PcSetVector(0x08, me.previousTimer_);
  Say("clean-up ran\r\n");
  if (me.previousCleanup_.routine != nullptr) {
    me.previousCleanup_.routine(me.previousCleanup_.context);
  }
}

// Allocates until the heap runs out: run-time error 203 through the clean-up chain.
void RuntimeProbe::HeapOverflow() {
  InstallCleanup();
  for (;;) PcAllocate(1000);
}

void RuntimeProbe::DivideByZero() {
  InstallCleanup();
  volatile uint16_t zero = 0;
  volatile uint16_t result = uint16_t(100 / zero);
  (void)result;
  Say("no division error\r\n");
}

// Ctrl-C as DOS reports it: interrupt 23h. (DOSBox does not issue it for a Ctrl-C keystroke.)
void RuntimeProbe::CtrlC() {
  InstallCleanup();
  Regs regs{};
  PcInterrupt(0x23, regs);
  Say("no break\r\n");
}

// A critical error as DOS reports it (interrupt 24h, AH: the kind, DI: the error): the answer is
// "fail the call" (AL = 3), and the program goes on.
void RuntimeProbe::CriticalError() {
  InstallCleanup();
  Regs regs{};
  regs.ax = 0x1A00;  // a read error on drive A:
  regs.di = 0x0002;  // drive not ready
  PcInterrupt(0x24, regs);
  SayCheck("critical error: fail the call", LowByte(regs.ax) == 3);
}

// The vectors as the program found them: after the run-time gives back what it took.
void RuntimeProbe::StartupVectors() {
  PcRestoreStartupVectors();
  constexpr uint8_t kVectors[] = {0x00, 0x23, 0x24};
  for (uint8_t vector : kVectors) {
    const FarPtr entry = PcGetVector(vector);
    SayHex(vector);
    Say(" ");
    SayHex(entry.segment);
    Say(":");
    SayHex(entry.offset);
    Say("\r\n");
  }
}

// As a handler that chained to a BIOS routine may leave them: IF = 0, TF = 1, carry set.
void RuntimeProbe::SpoilFlags(void* /*self*/, Regs& regs) {
  regs.flags = uint16_t((regs.flags & ~kInterruptFlag) | 0x0100 | kCarryFlag);
}

void RuntimeProbe::TimerChain(void* self, Regs& regs) {
  auto& me = *static_cast<RuntimeProbe*>(self);
  PcCallAsInterrupt(me.previousTimer_, regs);
  me.ticksSeen_ = uint16_t(me.ticksSeen_ + 1);
  regs.flags = uint16_t(regs.flags & ~kInterruptFlag);
}

// Writing a handler's register set back keeps the interrupted code's IF and TF: after a software
// interrupt, and under a timer hook whose flags say IF = 0 (the ticks go on coming).
void RuntimeProbe::FlagsKept() {
  InstallCleanup();
  const FarPtr previous60 = PcGetVector(0x60);
  PcSetVector(0x60, PcHandlerEntry(&SpoilFlags, this));
  PcEnableInterrupts();
  Regs regs{};
  PcInterrupt(0x60, regs);
  const uint16_t live = PcSaveFlagsAndDisable();
  PcEnableInterrupts();
  PcSetVector(0x60, previous60);
  SayCheck("software interrupt: carry back", (regs.flags & kCarryFlag) != 0);
  SayCheck("software interrupt: IF kept", (live & kInterruptFlag) != 0);
  SayCheck("software interrupt: TF kept", (live & 0x0100) == 0);

  previousTimer_ = PcGetVector(0x08);
  PcSetVector(0x08, PcHandlerEntry(&TimerChain, this));
  const uint16_t start = TickCount();
  for (uint32_t polls = 0; polls < 20000000 && uint16_t(TickCount() - start) < 4; ++polls) {
  }
  PcSetVector(0x08, previousTimer_);
  previousTimer_ = FarPtr{};
  SayCheck("timer hook: ticks go on", uint16_t(TickCount() - start) >= 4 && ticksSeen_ >= 4);
}

// DOS's absolute disk read (25h) returns with a far return and leaves the flags it pushed on the
// caller's stack, which the caller pops itself: issued as a program does it, the stack must come
// back balanced, also through a hook of it (ZORTSR's).
void RuntimeProbe::AbsoluteRead() {
  static uint8_t sector[512];
  static uint32_t before;
  static uint32_t after;
  uint32_t ax = 0x0002;  // drive C:
  uint32_t bx = uint32_t(uintptr_t(sector));
  uint32_t cx = 1;  // one sector, the first
  uint32_t dx = 0;
  // DOS may change every register but the segment registers.
  asm volatile(
      "pushl %%ebp\n\t"
      "movl %%esp, %[before]\n\t"
      "int $0x25\n\t"
      "popfw\n\t"
      "movl %%esp, %[after]\n\t"
      "popl %%ebp"
      : [before] "=m"(before), [after] "=m"(after), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
      :
      : "esi", "edi", "memory", "cc");
  SayCheck("absolute read: stack balanced", before == after);
}

// A DOS block outside the data segment: copies there and back, and an overlapping move in it.
void RuntimeProbe::FarMemory() {
  const uint16_t block = PcAllocateBlock(2);
  SayCheck("block", block != 0);
  if (block == 0) return;
  const char text[] = "0123456789abcdef";
  PcCopyToFar(FarPtr{0, block}, text, 16);
  PcMoveFar(FarPtr{4, block}, FarPtr{0, block}, 12);  // overlapping, upwards
  PcMoveFar(FarPtr{16, block}, FarPtr{4, block}, 8);
  char back[25] = {};
  PcCopyFromFar(back, FarPtr{0, block}, 24);
  const char expected[] = "01230123456789ab01234567";
  bool same = true;
  for (int i = 0; i < 24; ++i) same = same && back[i] == expected[i];
  SayCheck("copies", same);
  SayCheck("byte", PcPeekByte(block, 5) == '1');
  SayCheck("freed", PcFreeBlock(block));
}
