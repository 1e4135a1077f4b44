// The run-time: start-up, the clean-up chain and program end, run-time errors, and the handlers
// that every DOS program owns (division error, Ctrl-C, critical error).
#include "pc/dos/runtime.h"

DosRuntime zor_runtime;

namespace {

constexpr uint8_t kStartupVectorNumbers[3] = {0x00, 0x23, 0x24};
constexpr uint16_t kPspEndOfBlock = 0x02;
constexpr uint8_t kExitOnBreak = 255;
constexpr uint8_t kExitNoMemory = 8;

void WriteText(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  PcWrite(TextView{text, length});
}

// Division error: run-time error 200.
void DivideError(void* /*context*/, Regs& /*regs*/) {
  RuntimeError(200);
}

// Ctrl-C and Ctrl-Break: the program ends through its clean-up chain.
void Break(void* /*context*/, Regs& /*regs*/) {
  PcExit(kExitOnBreak);
}

// A critical error fails the DOS call that met it: the program sees the error as a failed
// operation and ends, if it must, through its clean-up chain. (DOS's own answer, terminate,
// would leave through the terminate address and skip the chain.)
void CriticalError(void* /*context*/, Regs& regs) {
  SetLowByte(regs.ax, 3);
}

// PcRestoreStartupVectors puts the vectors back before a program stays resident.
PC_STARTUP_TABLE constexpr InterruptHandler kStartupHandlers[3] = {&DivideError, &Break,
                                                                   &CriticalError};

void TakeStartupVectors() {
  for (uint8_t i = 0; i < 3; ++i) {
    zor_runtime.startupVectors[i] = PcGetVector(kStartupVectorNumbers[i]);
    PcSetVector(kStartupVectorNumbers[i], PcHandlerEntry(kStartupHandlers[i], nullptr));
  }
  zor_runtime.startupVectorsTaken = 1;
}

// Cuts the DOS block to what the program needs, so that residency and child programs work, and
// keeps PSP:02h (the first segment beyond the block) right.
void ShrinkBlock() {
  const uint16_t paragraphs = uint16_t(uintptr_t(__block_paragraphs));
  Regs regs{};
  regs.ax = 0x4A00;
  regs.bx = paragraphs;
  regs.es = zor_runtime.psp;
  DosCall(regs);
  if ((regs.flags & kCarryFlag) != 0) {
    WriteText("Not enough memory\r\n");
    Regs exit{};
    exit.ax = MakeWord(0x4C, kExitNoMemory);
    DosCall(exit);
  }
  PcPokeWord(zor_runtime.psp, kPspEndOfBlock, uint16_t(zor_runtime.psp + paragraphs));
}

using Constructor = void (*)();
extern "C" Constructor __init_array_start[];
extern "C" Constructor __init_array_end[];

}  // namespace

extern "C" ZOR_STACK_ARGUMENTS void ZorDosStart(uint32_t psp) {
  zor_runtime.psp = uint16_t(psp);
  zor_runtime.fileMode = kOpenReadWrite;
  zor_interrupt_stack = uint16_t(uintptr_t(__stack_top));
  ShrinkBlock();
  TakeStartupVectors();
  for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
  ZorProgramMain();
  PcExit(0);
}

CleanupLink PcSetCleanup(CleanupLink link) {
  const CleanupLink previous = zor_runtime.cleanup;
  zor_runtime.cleanup = link;
  return previous;
}

void PcExit(uint8_t code) {
  // A link that ends the program again only stops the chain; the first code stands.
  if (!zor_runtime.exiting) {
    zor_runtime.exiting = 1;
    zor_runtime.exitCode = code;
    while (zor_runtime.cleanup.routine != nullptr) {
      const CleanupLink link = zor_runtime.cleanup;
      zor_runtime.cleanup = CleanupLink{nullptr, nullptr};
      link.routine(link.context);
    }
  }
  PcRestoreStartupVectors();
  Regs regs{};
  regs.ax = MakeWord(0x4C, zor_runtime.exitCode);
  for (;;) DosCall(regs);
}

void RuntimeError(uint8_t code) {
  char text[] = "Runtime error 000 at 0000:0000.\r\n";
  text[14] = char('0' + code / 100);
  text[15] = char('0' + code / 10 % 10);
  text[16] = char('0' + code % 10);
  WriteText(text);
  PcExit(code);
}

void PcRestoreStartupVectors() {
  if (!zor_runtime.startupVectorsTaken) return;
  for (uint8_t i = 0; i < 3; ++i) {
    PcSetVector(kStartupVectorNumbers[i], zor_runtime.startupVectors[i]);
  }
  zor_runtime.startupVectorsTaken = 0;
}

// The start-up-only code at the end of a resident program's block (pc/dos/resident.ld) is never
// kept: nothing resident calls it. The clean-up links are start-up code too: a resident program
// never ends, and its chain is emptied so that nothing could run them.
void PcKeepResident(uint8_t code, uint16_t paragraphs) {
  zor_runtime.cleanup = CleanupLink{nullptr, nullptr};
  const uint16_t resident = uint16_t(uintptr_t(__resident_paragraphs));
  ZorKeepResident(MakeWord(0x31, code), paragraphs < resident ? paragraphs : resident);
}

// A pure virtual function called through a half-built or destroyed object.
extern "C" void __cxa_pure_virtual() {
  RuntimeError(210);
}
