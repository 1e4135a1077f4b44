// The resident framework: identification query, hooks, the scheduler and the task's own context.
#include "zortsr/resident.h"

#include "common/resident_identity.h"  // kIdentifyFunction, kFrameworkQueryWord, kFrameworkAnswerWord

namespace {
// Offsets in the PSP.
constexpr uint16_t kPspEndOfBlock = 0x02;   // first segment beyond the program's block
constexpr uint16_t kPspEnvironment = 0x2C;  // segment of the environment block, 0: none
}  // namespace

// ---- Module initialisation and identification ----

void ResidentFramework::InitialiseFramework() {
  SetResidentIdentity(kFrameworkQueryWord, kFrameworkAnswerWord, 0, 0);
  BiosBusyCount = 0;
  IdleDepth = 0;
  TaskRunning = 0;
  TaskRequested = 0;
  // The hooks find this object through their context pointer and run on the program's own stack.
  ResidentDta = PcGetDta();
  ResidentPsp = PcGetPsp();
  // The critical-error flag is the byte before InDOS; at offset 0 it lies in the paragraph below.
  const FarPtr inDos = PcInDosAddress();
  DosBusyFlags = inDos.offset != 0 ? FarPtr{uint16_t(inDos.offset - 1), inDos.segment}
                                   : FarPtr{0x000F, uint16_t(inDos.segment - 1)};
}

void ResidentFramework::SetResidentIdentity(uint16_t query, uint16_t answer, uint8_t major,
                                            uint8_t minor) {
  QueryWord = query;
  AnswerWord = answer;
  VersionMajor = major;
  VersionMinor = minor;
}

bool ResidentFramework::IsResidentInstalled() {
  Regs regs{};
  regs.ax = kIdentifyFunction;
  regs.bx = QueryWord;
  regs.cx = 0;
  PcInterrupt(0x10, regs);
  return regs.cx == AnswerWord;
}

// ---- Going resident ----

void ResidentFramework::GoResident(ResidentTask task, void* context) {
  task_ = task;
  taskContext_ = context;
  SavePreviousVectors();  // before the start-up vectors go back: 24h is still the program's own
  const uint16_t psp = PcGetPsp();
  FreeEnvironment(psp);
  PcRestoreStartupVectors();
  // No run before the program is resident: the hooks go live with interrupts disabled, and DOS
  // holds InDOS set while it makes the program resident, until it returns to the parent with the
  // parent's flags.
  PcDisableInterrupts();
  InstallHooks();
  PcKeepResident(0, uint16_t(PcPeekWord(psp, kPspEndOfBlock) - psp));
}

void ResidentFramework::SavePreviousVectors() {
  previous_.idle = PcGetVector(0x28);
  previous_.timer = PcGetVector(0x08);
  previous_.video = PcGetVector(0x10);
  previous_.critical = PcGetVector(0x24);
  previous_.disk = PcGetVector(0x13);
  previous_.absoluteRead = PcGetVector(0x25);
  previous_.absoluteWrite = PcGetVector(0x26);
}

void ResidentFramework::InstallHooks() {
  ignoreBreakEntry_ = PcHandlerEntry(&IgnoreBreak, this);
  PcSetVector(0x08, PcHandlerEntry(&TimerHook, this));
  PcSetVector(0x10, PcHandlerEntry(&VideoHook, this));
  PcSetVector(0x28, PcHandlerEntry(&IdleHook, this));
  PcSetVector(0x13, PcHandlerEntry(&DiskHook, this));
  PcSetVector(0x25, PcFarReturnEntry(&AbsoluteReadHook, this));
  PcSetVector(0x26, PcFarReturnEntry(&AbsoluteWriteHook, this));
}

void ResidentFramework::FreeEnvironment(uint16_t psp) {
  const uint16_t environment = PcPeekWord(psp, kPspEnvironment);
  if (environment != 0) PcFreeBlock(environment);
}

// ---- Hooks ----

void ResidentFramework::TimerHook(void* self, Regs& regs) {
  auto& framework = *static_cast<ResidentFramework*>(self);
  PcCallAsInterrupt(framework.previous_.timer, regs);  // counts the tick, acknowledges the PIC
  if (framework.TaskRunning != 1) framework.TaskRequested = 1;
  framework.TryRunTask();
}

void ResidentFramework::VideoHook(void* self, Regs& regs) {
  auto& framework = *static_cast<ResidentFramework*>(self);
  const uint16_t callerFlags = regs.flags;
  ++framework.BiosBusyCount;
  PcCallAsInterrupt(framework.previous_.video, regs);
  if (regs.ax == kIdentifyFunction && regs.bx == framework.QueryWord) {
    regs.cx = framework.AnswerWord;
    regs.dx = MakeWord(framework.VersionMajor, framework.VersionMinor);
  }
  --framework.BiosBusyCount;
  regs.flags = callerFlags;
}

// The disk result is in the flags the BIOS produced (carry set on an error): they are kept.
void ResidentFramework::DiskHook(void* self, Regs& regs) {
  auto& framework = *static_cast<ResidentFramework*>(self);
  ++framework.BiosBusyCount;
  PcCallAsInterrupt(framework.previous_.disk, regs);
  --framework.BiosBusyCount;
}

// DOS returns from 25h and 26h with a far return, leaving the caller's flags on its stack and
// the result flags live, so the previous handler is far-called without pushing flags.
void ResidentFramework::AbsoluteReadHook(void* self, Regs& regs) {
  auto& framework = *static_cast<ResidentFramework*>(self);
  framework.CallFarCounted(framework.previous_.absoluteRead, regs);
}

void ResidentFramework::AbsoluteWriteHook(void* self, Regs& regs) {
  auto& framework = *static_cast<ResidentFramework*>(self);
  framework.CallFarCounted(framework.previous_.absoluteWrite, regs);
}

void ResidentFramework::CallFarCounted(FarPtr previous, Regs& regs) {
  ++BiosBusyCount;
  PcCallFar(previous, regs);
  --BiosBusyCount;
}

void ResidentFramework::IdleHook(void* self, Regs& regs) {
  auto& framework = *static_cast<ResidentFramework*>(self);
  ++framework.IdleDepth;
  PcCallAsInterrupt(framework.previous_.idle, regs);
  framework.TryRunTask();
  --framework.IdleDepth;
}

// Ctrl-Break while the task runs: nothing happens.
void ResidentFramework::IgnoreBreak(void* /*self*/, Regs& /*regs*/) {}

// ---- Scheduler ----

// The critical-error byte and InDOS read as one word: 0 when DOS is free to be called. Inside
// the idle interrupt DOS sits in its console wait with InDOS 1 and may be called; InDOS above 1
// there means that another handler of the idle interrupt is inside a DOS call of its own.
bool ResidentFramework::DosBusy() {
  const uint16_t flags = PcPeekWord(DosBusyFlags.segment, DosBusyFlags.offset);
  const uint8_t criticalError = LowByte(flags);
  const uint8_t inDos = HighByte(flags);
  if (IdleDepth == 1) return criticalError != 0 || inDos > 1;
  return flags != 0;
}

// Entered with interrupts disabled; the tests and TaskRunning are settled before the task's
// context enables them, so a tick during the run neither starts nor queues another.
void ResidentFramework::TryRunTask() {
  if (TaskRequested != 1) return;
  if (DosBusy()) return;
  if (BiosBusyCount != 0) return;
  RunTask();
}

void ResidentFramework::RunTask() {
  TaskRunning = 1;
  TaskRequested = 0;
  EnterTaskContext();
  task_(taskContext_);
  LeaveTaskContext();
  TaskRunning = 0;
}

void ResidentFramework::EnterTaskContext() {
  foreground_.dta = PcGetDta();
  foreground_.psp = PcGetPsp();
  PcSetDta(ResidentDta);
  PcSetPsp(ResidentPsp);
  foreground_.breakVector = PcGetVector(0x1B);
  foreground_.criticalVector = PcGetVector(0x24);
  PcSetVector(0x1B, ignoreBreakEntry_);
  PcSetVector(0x24, previous_.critical);
  // The task runs with keyboard and serial interrupts served.
  PcEnableInterrupts();
}

// What the task left current (DTA and PSP) is what it finds at its next run.
void ResidentFramework::LeaveTaskContext() {
  PcDisableInterrupts();
  PcSetVector(0x24, foreground_.criticalVector);
  PcSetVector(0x1B, foreground_.breakVector);
  ResidentDta = PcGetDta();
  ResidentPsp = PcGetPsp();
  PcSetDta(foreground_.dta);
  PcSetPsp(foreground_.psp);
}
