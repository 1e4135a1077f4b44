// The platform operations of pc/pc.h on real-mode DOS: ports, the interrupt flag, vectors and
// handler entries, far memory, files, the command line and DOS's process services.
#include "pc/bios_data.h"
#include "pc/dos/runtime.h"

extern "C" {
HandlerSlot zor_handler_table[kEntryStubCount];
uint16_t zor_interrupt_stack;
}

// ---- I/O ports ----

uint8_t PcInPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void PcOutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

// ---- The interrupt flag ----

void PcDisableInterrupts() {
  asm volatile("cli" ::: "memory");
}

void PcEnableInterrupts() {
  asm volatile("sti" ::: "memory");
}

uint16_t PcSaveFlagsAndDisable() {
  uint16_t flags;
  asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
  return flags;
}

void PcRestoreFlags(uint16_t flags) {
  if ((flags & kInterruptFlag) != 0) {
    PcEnableInterrupts();
  } else {
    PcDisableInterrupts();
  }
}

// ---- Memory by segment:offset ----
// FS is the far segment: gcc never uses it, and every entry stub saves and restores it. Offsets
// go in zero-extended, as 32-bit addressing needs them.

uint8_t PcPeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(uint32_t(offset))
               : "memory");
  return value;
}

uint16_t PcPeekWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "r"(uint32_t(offset))
               : "memory");
  return value;
}

void PcPokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(uint32_t(offset)), "q"(value)
               : "memory");
}

void PcPokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(uint32_t(offset)), "r"(value)
               : "memory");
}

FarPtr PcFarAddressOf(const void* data) {
  return FarPtr{uint16_t(uintptr_t(data)), DataSegment()};
}

// Copies `count` bytes from srcSegment:srcOffset to dstSegment:dstOffset; backwards when the
// target overlaps the source from above, so overlapping ranges move intact.
namespace {

void FarMove(uint16_t dstSegment, uint16_t dstOffset, uint16_t srcSegment, uint16_t srcOffset,
             uint16_t count) {
  if (count == 0) return;
  const uint32_t to = (uint32_t(dstSegment) << 4) + dstOffset;
  const uint32_t from = (uint32_t(srcSegment) << 4) + srcOffset;
  uint32_t di = dstOffset;
  uint32_t si = srcOffset;
  const bool backwards = to > from && to < from + count;
  if (backwards) {
    di += count - 1u;
    si += count - 1u;
  }
  uint32_t cx = count;
  // DS and ES are the program's own everywhere else: both come back before the asm ends.
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "movw %w4, %%ds\n\t"
      "testb %b5, %b5\n\t"
      "jz 1f\n\t"
      "std\n"
      "1:\n\t"
      "addr32 rep movsb\n\t"
      "cld\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+D"(di), "+S"(si), "+c"(cx)
      : "r"(dstSegment), "r"(srcSegment), "q"(uint8_t(backwards))
      : "memory", "cc");
}

}  // namespace

void PcCopyToFar(FarPtr to, const void* from, uint16_t count) {
  FarMove(to.segment, to.offset, DataSegment(), uint16_t(uintptr_t(from)), count);
}

void PcCopyFromFar(void* to, FarPtr from, uint16_t count) {
  FarMove(DataSegment(), uint16_t(uintptr_t(to)), from.segment, from.offset, count);
}

void PcMoveFar(FarPtr to, FarPtr from, uint16_t count) {
  FarMove(to.segment, to.offset, from.segment, from.offset, count);
}

// ---- Vectors and handlers ----

FarPtr PcGetVector(uint8_t vector) {
  return FarPtr{PcPeekWord(0, uint16_t(vector * 4)), PcPeekWord(0, uint16_t(vector * 4 + 2))};
}

void PcSetVector(uint8_t vector, FarPtr entry) {
  // Both halves at once: an interrupt between them would jump to a half-written address.
  const uint16_t flags = PcSaveFlagsAndDisable();
  PcPokeWord(0, uint16_t(vector * 4), entry.offset);
  PcPokeWord(0, uint16_t(vector * 4 + 2), entry.segment);
  PcRestoreFlags(flags);
}

namespace {

FarPtr EntryOf(InterruptHandler handler, void* context, uint16_t farReturn) {
  const HandlerSlot wanted{uint16_t(uintptr_t(handler)), uint16_t(uintptr_t(context)), farReturn,
                           0};
  uint16_t stub = 0;
  while (stub < kEntryStubCount) {
    const HandlerSlot& slot = zor_handler_table[stub];
    if (slot.handler == 0) break;
    if (slot.handler == wanted.handler && slot.context == wanted.context &&
        slot.farReturn == farReturn) {
      break;
    }
    ++stub;
  }
  if (stub == kEntryStubCount) RuntimeError(204);
  // The slot is whole before its stub's address goes into any vector.
  if (zor_handler_table[stub].handler == 0) zor_handler_table[stub] = wanted;
  return FarPtr{uint16_t(uintptr_t(zor_stubs) + stub * kEntryStubBytes), CodeSegment()};
}

}  // namespace

FarPtr PcHandlerEntry(InterruptHandler handler, void* context) {
  return EntryOf(handler, context, 0);
}

FarPtr PcFarReturnEntry(InterruptHandler handler, void* context) {
  return EntryOf(handler, context, 1);
}

void PcCallAsInterrupt(FarPtr entry, Regs& regs) {
  ZorFarCall(entry, &regs, kCallAsInterruptWithFlags);
}

void PcCallFar(FarPtr entry, Regs& regs) {
  ZorFarCall(entry, &regs, kCallFarWithoutFlags);
}

void PcInterrupt(uint8_t vector, Regs& regs) {
  ZorFarCall(PcGetVector(vector), &regs, kCallAsSoftwareInterrupt);
}

// ---- Files on the current drive ----

namespace {

// Copies a name into a NUL-terminated buffer for DOS; false when it does not fit.
bool DosName(TextView name, char (&out)[128]) {
  if (name.length >= sizeof out) return false;
  for (uint16_t i = 0; i < name.length; ++i) out[i] = name.chars[i];
  out[name.length] = 0;
  return true;
}

bool Succeeded(const Regs& regs) {
  return (regs.flags & kCarryFlag) == 0;
}

// A DOS call on one name in DS:DX.
bool NameCall(uint16_t ax, uint16_t cx, TextView name, Regs& regs) {
  char path[128];
  if (!DosName(name, path)) return false;
  regs = Regs{};
  regs.ax = ax;
  regs.cx = cx;
  regs.dx = uint16_t(uintptr_t(path));
  regs.ds = DataSegment();
  regs.es = DataSegment();
  DosCall(regs);
  return Succeeded(regs);
}

bool HandleCall(uint16_t ax, PcFile file, const void* data, uint16_t count, Regs& regs) {
  regs = Regs{};
  regs.ax = ax;
  regs.bx = file.handle;
  regs.cx = count;
  regs.dx = uint16_t(uintptr_t(data));
  regs.ds = DataSegment();
  regs.es = DataSegment();
  DosCall(regs);
  return Succeeded(regs);
}

}  // namespace

uint8_t PcFileMode() {
  return zor_runtime.fileMode;
}

void PcSetFileMode(uint8_t mode) {
  zor_runtime.fileMode = mode;
}

bool PcOpenFile(TextView name, PcFile& file) {
  Regs regs;
  if (!NameCall(MakeWord(0x3D, zor_runtime.fileMode), 0, name, regs)) return false;
  file.handle = regs.ax;
  return true;
}

bool PcCreateFile(TextView name, PcFile& file) {
  Regs regs;
  if (!NameCall(0x3C00, 0, name, regs)) return false;
  file.handle = regs.ax;
  return true;
}

bool PcReadFile(PcFile file, void* buffer, uint16_t count, uint16_t& done) {
  Regs regs;
  done = 0;
  if (!HandleCall(0x3F00, file, buffer, count, regs)) return false;
  done = regs.ax;
  return true;
}

bool PcWriteFile(PcFile file, const void* data, uint16_t count) {
  Regs regs;
  return HandleCall(0x4000, file, data, count, regs) && regs.ax == count;
}

bool PcCloseFile(PcFile file) {
  Regs regs;
  return HandleCall(0x3E00, file, nullptr, 0, regs);
}

bool PcFileAttributes(TextView name, uint8_t& attributes) {
  Regs regs;
  if (!NameCall(0x4300, 0, name, regs)) return false;
  attributes = LowByte(regs.cx);
  return true;
}

bool PcDeleteFile(TextView name) {
  Regs regs;
  return NameCall(0x4100, 0, name, regs);
}

bool PcRenameFile(TextView from, TextView to) {
  char path[128];
  char newPath[128];
  if (!DosName(from, path) || !DosName(to, newPath)) return false;
  Regs regs{};
  regs.ax = 0x5600;
  regs.dx = uint16_t(uintptr_t(path));
  regs.di = uint16_t(uintptr_t(newPath));
  regs.ds = DataSegment();
  regs.es = DataSegment();
  DosCall(regs);
  return Succeeded(regs);
}

// ---- Program ----
// The command tail at PSP:80h: a length byte, the characters, a CR. Parameters are its
// blank-separated words.

namespace {

constexpr uint16_t kPspTail = 0x80;

bool IsSeparator(char c) {
  return c == ' ' || c == '\t';
}

uint8_t TailLength() {
  const uint8_t length = PcPeekByte(zor_runtime.psp, kPspTail);
  return length > 127 ? 127 : length;
}

char TailChar(uint8_t i) {
  return char(PcPeekByte(zor_runtime.psp, uint16_t(kPspTail + 1 + i)));
}

bool StartsWord(uint8_t i) {
  return !IsSeparator(TailChar(i)) && (i == 0 || IsSeparator(TailChar(uint8_t(i - 1))));
}

}  // namespace

uint8_t PcParamCount() {
  uint8_t count = 0;
  const uint8_t length = TailLength();
  for (uint8_t i = 0; i < length; ++i) {
    if (StartsWord(i)) ++count;
  }
  return count;
}

uint8_t PcParam(uint8_t index, char* out, uint8_t capacity) {
  uint8_t word = 0;
  uint8_t copied = 0;
  const uint8_t length = TailLength();
  for (uint8_t i = 0; i < length; ++i) {
    const char c = TailChar(i);
    if (IsSeparator(c)) continue;
    if (StartsWord(i)) ++word;
    if (word == index && copied < capacity) out[copied++] = c;
  }
  return copied;
}

// ---- Delay ----

void PcDelayMs(uint16_t milliseconds) {
  // The BIOS wait (15h, 86h) in microseconds; where the BIOS lacks it, whole timer ticks.
  const uint32_t micros = uint32_t(milliseconds) * 1000;
  Regs regs{};
  regs.ax = 0x8600;
  regs.cx = uint16_t(micros >> 16);
  regs.dx = uint16_t(micros);
  PcInterrupt(0x15, regs);
  if ((regs.flags & kCarryFlag) == 0) return;
  const uint16_t ticks = uint16_t((uint32_t(milliseconds) * 10 + 548) / 549);
  const uint16_t start = PcPeekWord(kBiosDataSegment, kBdaTickCount);
  while (uint16_t(PcPeekWord(kBiosDataSegment, kBdaTickCount) - start) < ticks) {
  }
}
