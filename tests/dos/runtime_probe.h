// RUNPROBE: exercises the DOS run-time from inside a program. The first parameter names the
// case: start, heap, divide, break, critical, vectors, flags, far, absolute (each described in
// runtime_probe.cpp).
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"  // FarPtr, CleanupLink

class RuntimeProbe {
 public:
  static constexpr uint16_t kHeapBytes = 4096;
  void Main();

 private:
  void Start();
  void HeapOverflow();
  void DivideByZero();
  void CtrlC();
  void CriticalError();
  void StartupVectors();
  void FlagsKept();
  void FarMemory();
  void AbsoluteRead();
  void InstallCleanup();
  static void Cleanup(void* self);
  static void SpoilFlags(void* self, Regs& regs);
  static void TimerChain(void* self, Regs& regs);

  CleanupLink previousCleanup_{};
  FarPtr previousTimer_{};
  volatile uint16_t ticksSeen_ = 0;
};
