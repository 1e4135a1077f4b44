// The resident framework: identification query, hooks, the scheduler and the task's own context.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"  // FarPtr, Regs

// The one background procedure the framework runs, with the context it was handed.
using ResidentTask = void (*)(void* context);

// Keeps a program resident and runs its task at timer-tick rate whenever calling DOS is safe:
// DOS neither inside a call nor handling a critical error (inside the DOS idle interrupt: DOS in
// its console wait and no other call open), and no BIOS video or disk call in progress. The hooks
// reach this object through the context pointer they are installed with.
class ResidentFramework {
 public:
  // Module initialisation: the framework's identity, cleared counters, the program's DTA and
  // PSP, and where DOS keeps its busy flags. Once, at program start.
  void InitialiseFramework();
  void SetResidentIdentity(uint16_t query, uint16_t answer, uint8_t major, uint8_t minor);
  // Asks interrupt 10h whether a copy that knows QueryWord is resident.
  bool IsResidentInstalled();
  // Installs the hooks, frees the environment and ends the program, keeping its whole block.
  [[noreturn]] void GoResident(ResidentTask task, void* context);

  uint16_t QueryWord = 0;
  uint16_t AnswerWord = 0;
  uint8_t VersionMajor = 0;
  uint8_t VersionMinor = 0;
  uint8_t BiosBusyCount = 0;  // BIOS video and disk calls in progress (10h, 13h, 25h, 26h)
  uint8_t IdleDepth = 0;      // DOS idle interrupts (28h) in progress
  uint8_t TaskRunning = 0;
  uint8_t TaskRequested = 0;  // a tick asked for a run that has not happened yet
  FarPtr DosBusyFlags = {};   // the critical-error byte; InDOS follows it
  uint16_t ResidentPsp = 0;   // made current while the task runs
  FarPtr ResidentDta = {};    // made current while the task runs

 private:
  // The vectors the hooks chain through, as GoResident found them.
  struct PreviousVectors {
    FarPtr idle;           // 28h
    FarPtr timer;          // 08h
    FarPtr video;          // 10h
    FarPtr critical;       // 24h: the program's own handler, which fails the call; used during runs
    FarPtr disk;           // 13h
    FarPtr absoluteRead;   // 25h
    FarPtr absoluteWrite;  // 26h
  };
  // The interrupted program's context while the task runs.
  struct ForegroundContext {
    FarPtr dta;
    uint16_t psp;
    FarPtr breakVector;     // 1Bh
    FarPtr criticalVector;  // 24h
  };

  static void TimerHook(void* self, Regs& regs);
  static void VideoHook(void* self, Regs& regs);
  static void DiskHook(void* self, Regs& regs);
  static void AbsoluteReadHook(void* self, Regs& regs);
  static void AbsoluteWriteHook(void* self, Regs& regs);
  static void IdleHook(void* self, Regs& regs);
  static void IgnoreBreak(void* self, Regs& regs);
  void SavePreviousVectors();
  void InstallHooks();
  void FreeEnvironment(uint16_t psp);
  void CallFarCounted(FarPtr previous, Regs& regs);
  bool DosBusy();
  void TryRunTask();
  void RunTask();
  void EnterTaskContext();
  void LeaveTaskContext();

  ResidentTask task_ = nullptr;
  void* taskContext_ = nullptr;
  PreviousVectors previous_ = {};
  FarPtr ignoreBreakEntry_ = {};
  ForegroundContext foreground_ = {};
};
