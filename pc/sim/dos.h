// The simulated PC's DOS: interrupt 21h, program start and end, residency, memory, files.
#pragma once

#include <cstdint>
#include <exception>

#include "pc/pc.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/machine.h"

namespace sim {

// Where DOS keeps its own flags in low memory.
constexpr uint16_t kDosDataSegment = 0x0060;
constexpr uint16_t kCriticalErrorOffset = 0x0010;  // the byte right before InDOS
constexpr uint16_t kInDosOffset = 0x0011;
constexpr uint32_t kInDosLinear = uint32_t(kDosDataSegment) * 16 + kInDosOffset;

class Dos {
 public:
  // `files` is the machine's drive C:, which outlives DOS across a reset.
  Dos(Machine& machine, DosFiles& files);

  void PowerOn();  // installs 20h to 28h and the idle interrupt
  DosFiles& Files() { return files_; }

  // Inline, on the byte itself: every DOS call reads and writes InDOS twice. A write is a
  // change to memory like any other, which a watch for polling loops must see.
  uint8_t InDos() const { return *inDos_; }
  void SetInDos(uint8_t value) {
    *inDos_ = value;
    machine_.NoteChange();
  }
  void SetCriticalError(uint8_t value);
  uint16_t CurrentPsp() const { return currentPsp_; }
  void SetCurrentPsp(uint16_t psp) { currentPsp_ = psp; }
  FarPtr Dta() const { return dta_; }
  void SetDta(FarPtr dta) { dta_ = dta; }
  // Runs `body` as a DOS call: InDOS is raised during it, as for every interrupt 21h call.
  template <class F>
  auto InsideDos(F body) {
    SetInDos(uint8_t(InDos() + 1));
    struct Lower {
      Dos* dos;
      ~Lower() { dos->SetInDos(uint8_t(dos->InDos() - 1)); }
    } lower{this};
    return body();
  }
  // Runs `body` as DOS carries out a call: InDOS raised, interrupts enabled (DOS enables them when
  // it takes a call) and `cost` of virtual time passing inside, so that timer ticks and other
  // interrupts land while InDOS is set. The caller's interrupt flag comes back afterwards.
  template <class F>
  auto Call(Nanos cost, F body) {
    return InsideDos([&] {
      struct RestoreFlag {
        Machine& machine;
        bool enabled;
        // While a program end unwinds, the frames outside put the flag back themselves.
        ~RestoreFlag() noexcept(false) {
          if (!enabled || std::uncaught_exceptions() == 0) machine.SetInterruptsEnabled(enabled);
        }
      } restore{machine_, machine_.InterruptsEnabled()};
      machine_.SetInterruptsEnabled(true);
      machine_.Spend(cost);
      return body();
    });
  }
  // Lets `duration` pass as DOS's prompt waits for a key: inside its console input call, InDOS 1
  // and interrupts on, it issues the idle interrupt 28h every millisecond.
  void WaitAtPrompt(Nanos duration);
  uint64_t IdleCalls() const { return idleCalls_; }
  // The handlers a program's run-time start-up installs on 00h, 23h and 24h.
  FarPtr RuntimeDivideEntry();
  FarPtr RuntimeBreakEntry();
  FarPtr RuntimeCriticalEntry();

 private:
  static void Int21(void* self, Regs& regs);
  static void Idle(void* self, Regs& regs);           // 28h
  static void CriticalError(void* self, Regs& regs);  // 24h: fail the call
  static void ReturnAtOnce(void* self, Regs& regs);   // 20h, 22h, 23h, 25h, 26h
  static void DivideError(void* self, Regs& regs);    // the run-time's 00h: run-time error 200
  void Function(Regs& regs);

  Machine& machine_;
  uint8_t* const inDos_;  // in the machine's memory, which stays where it is for its life
  DosFiles& files_;
  uint16_t currentPsp_ = 0;
  FarPtr dta_{0x80, 0};
  uint64_t idleCalls_ = 0;
  char runtime_ = 0;  // the context of the run-time's start-up handlers
};

}  // namespace sim
