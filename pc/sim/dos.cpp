// The simulated PC's DOS: interrupt 21h, the idle interrupt and the run-time's start-up vectors.
#include "pc/sim/dos.h"

#include <algorithm>

#include "pc/sim/console.h"

namespace sim {

namespace {
constexpr Nanos kDosCallCost = 20 * kMicrosecond;
constexpr Nanos kPromptPoll = kMillisecond;  // how often the prompt's wait issues 28h
constexpr uint8_t kIdleInterrupt = 0x28;
constexpr uint8_t kErrorInvalidFunction = 0x01;
constexpr uint8_t kErrorInsufficientMemory = 0x08;
constexpr uint8_t kErrorInvalidBlock = 0x09;

void Fail(Regs& regs, uint8_t error) {
  regs.ax = error;
  regs.flags |= kCarryFlag;
}
void Succeed(Regs& regs) {
  regs.flags &= uint16_t(~kCarryFlag);
}
}  // namespace

Dos::Dos(Machine& machine, DosFiles& files)
    : machine_(machine), inDos_(machine.Memory() + kInDosLinear), files_(files) {}

void Dos::PowerOn() {
  machine_.SetVector(0x21, machine_.EntryFor(&Dos::Int21, this, 0));
  machine_.SetVector(0x28, machine_.EntryFor(&Dos::Idle, this, 0));
  machine_.SetVector(0x24, machine_.EntryFor(&Dos::CriticalError, this, 0));
  for (uint8_t vector : {0x20, 0x22, 0x23}) {
    machine_.SetVector(vector, machine_.EntryFor(&Dos::ReturnAtOnce, this, 0));
  }
  // The absolute disk read and write return with a far return; the caller pops the flags.
  for (uint8_t vector : {0x25, 0x26}) {
    machine_.SetVector(vector, machine_.EntryFor(&Dos::ReturnAtOnce, this, 0, true));
  }
  SetInDos(0);
  SetCriticalError(0);
}

void Dos::SetCriticalError(uint8_t value) {
  machine_.WriteByte(uint32_t(kDosDataSegment) * 16 + kCriticalErrorOffset, value);
}

FarPtr Dos::RuntimeDivideEntry() {
  return machine_.EntryFor(&Dos::DivideError, this, 0);
}
// The run-time's handlers act as DOS's own do but sit at entries of their own, so that a test
// can tell whether a vector was given back.
FarPtr Dos::RuntimeBreakEntry() {
  return machine_.EntryFor(&Dos::ReturnAtOnce, &runtime_, 0);
}
FarPtr Dos::RuntimeCriticalEntry() {
  return machine_.EntryFor(&Dos::CriticalError, &runtime_, 0);
}

void Dos::DivideError(void* self, Regs& /*regs*/) {
  static_cast<Dos*>(self)->machine_.RuntimeError(200, "division by zero");
}

void Dos::ReturnAtOnce(void* /*self*/, Regs& regs) {
  regs.flags &= uint16_t(~kCarryFlag);
}

// The critical-error answer "fail the call": the DOS call that met the error returns an error.
void Dos::CriticalError(void* /*self*/, Regs& regs) {
  SetLowByte(regs.ax, 3);
}

void Dos::Idle(void* self, Regs& /*regs*/) {
  ++static_cast<Dos*>(self)->idleCalls_;
}

void Dos::WaitAtPrompt(Nanos duration) {
  InsideDos([&] {
    const bool was = machine_.InterruptsEnabled();
    machine_.SetInterruptsEnabled(true);
    const Nanos end = machine_.Now() + duration;
    while (machine_.Now() < end) {
      machine_.Advance(std::min(kPromptPoll, end - machine_.Now()));
      Regs regs{};
      regs.flags = kInterruptFlag;
      machine_.RaiseInterrupt(kIdleInterrupt, regs);
    }
    machine_.SetInterruptsEnabled(was);
  });
}

void Dos::Int21(void* self, Regs& regs) {
  Dos& dos = *static_cast<Dos*>(self);
  dos.Call(kDosCallCost, [&] { dos.Function(regs); });
}

void Dos::Function(Regs& regs) {
  const uint8_t function = HighByte(regs.ax);
  switch (function) {
    case 0x02: {  // character to standard output
      const char c = char(LowByte(regs.dx));
      machine_.Console().Write(TextView{&c, 1});
      return;
    }
    case 0x1A:
      dta_ = FarPtr{regs.dx, regs.ds};
      return;
    case 0x25:
      machine_.SetVector(LowByte(regs.ax), FarPtr{regs.dx, regs.ds});
      return;
    case 0x2F:
      regs.es = dta_.segment;
      regs.bx = dta_.offset;
      return;
    case 0x30:  // version 5.0
      regs.ax = 0x0005;
      return;
    case 0x31: {  // terminate and stay resident: AL code, DX paragraphs
      const uint8_t code = LowByte(regs.ax);
      machine_.KeepResident(regs.dx);
      throw ProgramEnded{code, true};
    }
    case 0x34:
      regs.es = kDosDataSegment;
      regs.bx = kInDosOffset;
      return;
    case 0x35: {
      const FarPtr entry = machine_.GetVector(LowByte(regs.ax));
      regs.es = entry.segment;
      regs.bx = entry.offset;
      return;
    }
    case 0x48: {  // allocate BX paragraphs
      const int owner = machine_.CurrentRun() ? machine_.CurrentRun()->id : 0;
      const uint16_t segment = machine_.Arena().Allocate(regs.bx, owner);
      if (segment == 0) return Fail(regs, kErrorInsufficientMemory);
      regs.ax = segment;
      return Succeed(regs);
    }
    case 0x49:  // free the block at ES
      if (!machine_.Arena().Free(regs.es)) return Fail(regs, kErrorInvalidBlock);
      return Succeed(regs);
    case 0x4C:
      throw ProgramEnded{LowByte(regs.ax), false};
    case 0x50:
      currentPsp_ = regs.bx;
      return;
    case 0x51:
    case 0x62:
      regs.bx = currentPsp_;
      return;
    default:
      return Fail(regs, kErrorInvalidFunction);
  }
}

}  // namespace sim
