// The platform operations of pc/pc.h, carried out on the current simulated PC.
#include <cstring>

#include "pc/pc.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"

using sim::kMicrosecond;
using sim::Machine;

namespace {

// What each kind of access costs in virtual time: an ISA bus cycle for a port, a little for
// memory, more for a call into the BIOS or DOS.
constexpr sim::Nanos kPortCost = kMicrosecond;
constexpr sim::Nanos kMemoryCost = kMicrosecond / 4;
constexpr sim::Nanos kCallCost = 2 * kMicrosecond;
// A file call works through DOS's buffers, as from a disk cache; timer ticks land inside it, with
// InDOS set.
constexpr sim::Nanos kFileCost = 50 * kMicrosecond;

// An operation that may change the machine: what was read before may read differently after it.
Machine& Pc(sim::Nanos cost) {
  Machine& machine = Machine::Current();
  machine.Spend(cost);
  machine.NoteChange();
  return machine;
}

// A read that changes nothing: the caller notes what it read once it has read it.
Machine& PcForRead(sim::Nanos cost) {
  Machine& machine = Machine::Current();
  machine.Spend(cost);
  return machine;
}

// Whether `count` bytes from linear address `linear` end at or below 1 MiB, so that they lie in
// one piece of the simulated memory; an address past it wraps to the bottom, byte by byte.
bool EndsBelowWrap(uint32_t linear, uint16_t count) {
  return linear + count <= Machine::kMemorySize;
}

// Whether a host buffer and a piece of the simulated memory share bytes (a program's own data
// lives in the simulated memory). Such a copy keeps going byte by byte, front to back.
bool Overlap(const uint8_t* a, const uint8_t* b, uint16_t count) {
  const auto first = reinterpret_cast<uintptr_t>(a);
  const auto second = reinterpret_cast<uintptr_t>(b);
  return first < second + count && second < first + count;
}

// The registers before and after a call that changed nothing else, as one value to compare.
uint64_t RegistersSeen(const Regs& in, const Regs& out) {
  static_assert(sizeof(Regs) == 20, "ten words");
  uint64_t words[6] = {};
  std::memcpy(&words[0], &in, sizeof in);
  std::memcpy(&words[3], &out, sizeof out);
  uint64_t hash = 0;
  for (const uint64_t word : words) hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
  return hash;
}

// The operations on the interrupt flag, told apart when they are noted.
enum class FlagOperation : uint8_t { kDisable = 1, kEnable, kSaveAndDisable, kRestore };

// Sets the interrupt flag and notes the operation with the flag as it found it and left it;
// returns the flag as it was.
bool SetInterruptFlag(FlagOperation operation, bool on) {
  Machine& machine = PcForRead(0);
  const bool before = machine.InterruptsEnabled();
  machine.SetInterruptsEnabled(on);
  machine.NoteRead(sim::ReadOf(sim::ReadKind::kInterruptFlag, uint32_t(operation)),
                   uint64_t(before) << 1 | uint64_t(on));
  return before;
}

// Set in what a far call is noted as, so that it is told apart from a call as an interrupt.
constexpr uint32_t kFarCallMark = 0x10000;

// Calls the handler at `entry`, as an interrupt or far; a call that the machine found a pure
// read is noted by where it went and what the registers were before and after.
void CallHandler(FarPtr entry, Regs& regs, bool asInterrupt) {
  Machine& machine = PcForRead(kCallCost);
  const Regs in = regs;
  if (machine.CallEntry(entry, regs, asInterrupt)) {
    const uint32_t where = asInterrupt ? entry.offset : kFarCallMark | entry.offset;
    machine.NoteRead(sim::ReadOf(sim::ReadKind::kHandlerCall, where), RegistersSeen(in, regs));
  }
}

int CurrentOwner(Machine& machine) {
  return machine.CurrentRun() != nullptr ? machine.CurrentRun()->id : 0;
}

}  // namespace

uint8_t PcInPort(uint16_t port) {
  return PcForRead(kPortCost).InPort(port);  // the machine tells a pure read from a change
}
void PcOutPort(uint16_t port, uint8_t value) {
  Pc(kPortCost).OutPort(port, value);
}

// The interrupt flag alone changes nothing a program reads; an interrupt that enabling it lets
// in is a change of its own (Machine::DeliverInterrupts).
void PcDisableInterrupts() {
  SetInterruptFlag(FlagOperation::kDisable, false);
}
void PcEnableInterrupts() {
  SetInterruptFlag(FlagOperation::kEnable, true);
}

uint16_t PcSaveFlagsAndDisable() {
  return SetInterruptFlag(FlagOperation::kSaveAndDisable, false) ? kInterruptFlag : 0;
}

void PcRestoreFlags(uint16_t flags) {
  SetInterruptFlag(FlagOperation::kRestore, (flags & kInterruptFlag) != 0);
}

FarPtr PcGetVector(uint8_t vector) {
  Machine& machine = PcForRead(kMemoryCost);
  const FarPtr entry = machine.GetVector(vector);
  machine.NoteRead(sim::ReadOf(sim::ReadKind::kVector, vector),
                   uint32_t(entry.segment) << 16 | entry.offset);
  return entry;
}
void PcSetVector(uint8_t vector, FarPtr entry) {
  Pc(kMemoryCost).SetVector(vector, entry);
}

FarPtr PcHandlerEntry(InterruptHandler handler, void* context) {
  Machine& machine = Pc(0);
  return machine.EntryFor(handler, context, CurrentOwner(machine));
}

FarPtr PcFarReturnEntry(InterruptHandler handler, void* context) {
  Machine& machine = Pc(0);
  return machine.EntryFor(handler, context, CurrentOwner(machine), true);
}

// A call is a pure read only when the machine says so (Machine::CallEntry); it is then told
// apart by where it went, AX and what the registers were before and after.
void PcCallAsInterrupt(FarPtr entry, Regs& regs) {
  CallHandler(entry, regs, true);
}
void PcCallFar(FarPtr entry, Regs& regs) {
  CallHandler(entry, regs, false);
}
void PcInterrupt(uint8_t vector, Regs& regs) {
  Machine& machine = PcForRead(kCallCost);
  const Regs in = regs;
  if (machine.RaiseInterrupt(vector, regs)) {
    machine.NoteRead(sim::ReadOf(sim::ReadKind::kServiceCall, uint32_t(vector) << 16 | in.ax),
                     RegistersSeen(in, regs));
  }
}

uint8_t PcPeekByte(uint16_t segment, uint16_t offset) {
  Machine& machine = PcForRead(kMemoryCost);
  const uint8_t value = *machine.At(segment, offset);
  machine.NoteRead(sim::ReadOf(sim::ReadKind::kMemoryByte, FarLinear(FarPtr{offset, segment})),
                   value);
  return value;
}

uint16_t PcPeekWord(uint16_t segment, uint16_t offset) {
  Machine& machine = PcForRead(kMemoryCost);
  const uint16_t value =
      uint16_t(*machine.At(segment, offset) | (*machine.At(segment, uint16_t(offset + 1)) << 8));
  machine.NoteRead(sim::ReadOf(sim::ReadKind::kMemoryWord, FarLinear(FarPtr{offset, segment})),
                   value);
  return value;
}

void PcPokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  *Pc(kMemoryCost).At(segment, offset) = value;
}

void PcPokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  Machine& machine = Pc(kMemoryCost);
  *machine.At(segment, offset) = LowByte(value);
  *machine.At(segment, uint16_t(offset + 1)) = HighByte(value);
}

FarPtr PcFarAddressOf(const void* data) {
  const uint32_t linear = Pc(0).LinearOf(data);
  return FarPtr{uint16_t(linear & 0xF), uint16_t(linear >> 4)};
}

void* PcAllocate(uint16_t size) {
  return Pc(kCallCost).Allocate(size);
}
void PcRelease(void* block, uint16_t size) {
  Pc(kCallCost).Release(block, size);
}
uint32_t PcLargestFreeBlock() {
  return Pc(kCallCost).LargestFreeBlock();
}

uint8_t PcFileMode() {
  sim::Process* run = Pc(0).CurrentRun();
  return run != nullptr ? run->fileMode : kOpenReadWrite;
}

void PcSetFileMode(uint8_t mode) {
  sim::Process* run = Pc(0).CurrentRun();
  if (run != nullptr) run->fileMode = mode;
}

bool PcOpenFile(TextView name, PcFile& file) {
  Machine& machine = Pc(0);
  return machine.Dos().Call(kFileCost, [&] {
    return machine.Dos().Files().Open(name, PcFileMode(), CurrentOwner(machine), file.handle);
  });
}

bool PcCreateFile(TextView name, PcFile& file) {
  Machine& machine = Pc(0);
  return machine.Dos().Call(kFileCost, [&] {
    return machine.Dos().Files().Create(name, CurrentOwner(machine), file.handle);
  });
}

bool PcReadFile(PcFile file, void* buffer, uint16_t count, uint16_t& done) {
  Machine& machine = Pc(0);
  return machine.Dos().Call(
      kFileCost, [&] { return machine.Dos().Files().Read(file.handle, buffer, count, done); });
}

bool PcWriteFile(PcFile file, const void* data, uint16_t count) {
  Machine& machine = Pc(0);
  return machine.Dos().Call(kFileCost,
                            [&] { return machine.Dos().Files().Write(file.handle, data, count); });
}

bool PcCloseFile(PcFile file) {
  Machine& machine = Pc(0);
  return machine.Dos().Call(kFileCost, [&] { return machine.Dos().Files().Close(file.handle); });
}

bool PcFileAttributes(TextView name, uint8_t& attributes) {
  Machine& machine = Pc(0);
  return machine.Dos().Call(kFileCost,
                            [&] { return machine.Dos().Files().Attributes(name, attributes); });
}

bool PcDeleteFile(TextView name) {
  Machine& machine = Pc(0);
  return machine.Dos().Call(kFileCost, [&] { return machine.Dos().Files().Delete(name); });
}

bool PcRenameFile(TextView from, TextView to) {
  Machine& machine = Pc(0);
  return machine.Dos().Call(kFileCost, [&] { return machine.Dos().Files().Rename(from, to); });
}

// ---- Program ----

namespace {

// The command tail at PSP:80h: a length byte, the characters, a CR.
struct Tail {
  char chars[128];
  uint8_t length;
};

Tail ReadTail(Machine& machine) {
  Tail tail{};
  const uint16_t psp =
      machine.CurrentRun() ? machine.CurrentRun()->psp : machine.Dos().CurrentPsp();
  tail.length = *machine.At(psp, 0x80);
  if (tail.length > 127) tail.length = 127;
  std::memcpy(tail.chars, machine.At(psp, 0x81), tail.length);
  return tail;
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

uint8_t PcParamCount() {
  const Tail tail = ReadTail(Pc(kCallCost));
  uint8_t count = 0;
  for (uint8_t i = 0; i < tail.length; ++i) {
    if (!IsSeparator(tail.chars[i]) && (i == 0 || IsSeparator(tail.chars[i - 1]))) ++count;
  }
  return count;
}

uint8_t PcParam(uint8_t index, char* out, uint8_t capacity) {
  const Tail tail = ReadTail(Pc(kCallCost));
  uint8_t word = 0;
  uint8_t length = 0;
  for (uint8_t i = 0; i < tail.length; ++i) {
    if (IsSeparator(tail.chars[i])) continue;
    if (i == 0 || IsSeparator(tail.chars[i - 1])) ++word;
    if (word == index && length < capacity) out[length++] = tail.chars[i];
  }
  return length;
}

CleanupLink PcSetCleanup(CleanupLink link) {
  Machine& machine = Pc(0);
  sim::Process* run = machine.CurrentRun();
  if (run == nullptr) throw sim::SimError("a clean-up was installed outside any program run");
  const CleanupLink previous = run->cleanup;
  run->cleanup = link;
  return previous;
}

void PcExit(uint8_t code) {
  Regs regs{};
  regs.ax = MakeWord(0x4C, code);
  PcInterrupt(0x21, regs);
  throw sim::SimError("DOS returned from the exit call");
}

// ---- DOS process services (the 21h calls are in pc/dos_services.cpp) ----

void PcCopyToFar(FarPtr to, const void* from, uint16_t count) {
  Machine& machine = Pc(kCallCost);
  const uint8_t* bytes = static_cast<const uint8_t*>(from);
  const uint32_t target = FarLinear(to);
  if (EndsBelowWrap(target, count) && !Overlap(machine.Memory() + target, bytes, count)) {
    std::memcpy(machine.Memory() + target, bytes, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) machine.WriteByte(target + i, bytes[i]);
}

void PcCopyFromFar(void* to, FarPtr from, uint16_t count) {
  Machine& machine = Pc(kCallCost);
  uint8_t* bytes = static_cast<uint8_t*>(to);
  const uint32_t source = FarLinear(from);
  if (EndsBelowWrap(source, count) && !Overlap(bytes, machine.Memory() + source, count)) {
    std::memcpy(bytes, machine.Memory() + source, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) bytes[i] = machine.ReadByte(source + i);
}

void PcMoveFar(FarPtr to, FarPtr from, uint16_t count) {
  Machine& machine = Pc(kCallCost);
  const uint32_t target = FarLinear(to);
  const uint32_t source = FarLinear(from);
  // Front to back when the target lies below the source, else back to front, as memmove does.
  // That is memmove itself unless a range wraps at 1 MiB.
  if (EndsBelowWrap(target, count) && EndsBelowWrap(source, count)) {
    std::memmove(machine.Memory() + target, machine.Memory() + source, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t at = target < source ? i : uint32_t(count - 1 - i);
    machine.WriteByte(target + at, machine.ReadByte(source + at));
  }
}

void PcRestoreStartupVectors() {
  Machine& machine = Pc(kCallCost);
  if (machine.CurrentRun() != nullptr) machine.RestoreStartupVectors(*machine.CurrentRun());
}

void PcKeepResident(uint8_t code, uint16_t paragraphs) {
  Regs regs{};
  regs.ax = MakeWord(0x31, code);
  regs.dx = paragraphs;
  PcInterrupt(0x21, regs);
  throw sim::SimError("DOS returned from the resident exit call");
}

// ---- Text console ----

void PcWrite(TextView text) {
  Pc(kCallCost * (1 + text.length / 8)).Console().Write(text);
}

void PcSetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  Pc(kCallCost).Console().SetWindow(left, top, right, bottom);
}

void PcGetWindow(uint8_t& left, uint8_t& top, uint8_t& right, uint8_t& bottom) {
  Pc(kCallCost).Console().GetWindow(left, top, right, bottom);
}

void PcGotoXY(uint8_t column, uint8_t row) {
  Pc(kCallCost).Console().GotoXY(column, row);
}
uint8_t PcWhereX() {
  return Pc(kCallCost).Console().WhereX();
}
uint8_t PcWhereY() {
  return Pc(kCallCost).Console().WhereY();
}
void PcSetTextAttribute(uint8_t attribute) {
  Pc(0).Console().SetAttribute(attribute);
}
uint8_t PcTextAttribute() {
  return Pc(0).Console().Attribute();
}
void PcClearScreen() {
  Pc(kCallCost * 50).Console().ClearScreen();
}
void PcClearToLineEnd() {
  Pc(kCallCost * 5).Console().ClearToLineEnd();
}

void PcDelayMs(uint16_t milliseconds) {
  // The run-time's delay is a calibrated busy loop: time passes, interrupts are served.
  Machine& machine = Pc(kCallCost);
  const sim::Nanos until = machine.Now() + milliseconds * sim::kMillisecond;
  while (machine.Now() < until) machine.Wait(10 * kMicrosecond, until);
}
