// The simulated PC: memory, virtual clock, interrupt delivery, ports and the program runs on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "pc/pc.h"
#include "pc/sim/dos_memory.h"
#include "pc/sim/pic8259.h"
#include "pc/sim/poll_watch.h"
#include "pc/sim/port_device.h"
#include "pc/sim/process_table.h"
#include "pc/sim/scheduler.h"

namespace sim {

inline TextView ViewOf(const std::string& text) {
  return TextView{text.data(), uint16_t(text.size())};
}

class Bios;
class Dos;
class DosFiles;
class Console;
class KeyboardController;
class Uart;

constexpr Nanos kMicrosecond = 1000;
constexpr Nanos kMillisecond = 1000 * kMicrosecond;
constexpr Nanos kSecond = 1000 * kMillisecond;

// A fault of the simulation or of the program on it: a stall, a vector into freed memory, ...
struct SimError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown through the program's frames when it ends (PcExit, PcKeepResident, a run-time error).
struct ProgramEnded {
  uint8_t code;
  bool resident;
};

enum class UartKind { k16550, k8250 };

struct MachineOptions {
  std::string driveC;  // host folder that is drive C:; empty: a fresh temporary folder
  // Drive C: in memory instead of a host folder (driveC is then unused and DriveC() empty):
  // far fewer system calls per file operation, for the fuzz targets.
  bool driveCInMemory = false;
  UartKind uartKind[4] = {UartKind::k16550, UartKind::k16550, UartKind::k16550, UartKind::k16550};
  Nanos stallLimit = 120 * kSecond;  // longest virtual time a program run may take
  // A program that only polls has the clock moved on to its last turn before the next event (see
  // Machine::NoteRead). Off where something counts how often a loop turns, or where virtual time
  // must keep pace with a device outside the simulation.
  bool fastForwardPolling = true;
};

// How a program is laid out when it is started.
struct ProgramLayout {
  uint32_t heapBytes = 0xF000;
  uint16_t stackBytes = 0x4000;  // SP starts at the top, as the run-time sets it
  uint16_t environmentParagraphs = 4;
};

// The layout a program is built with: its class may state kStackBytes and kHeapBytes.
template <class P>
ProgramLayout LayoutOf() {
  ProgramLayout layout;
  if constexpr (requires { P::kStackBytes; }) layout.stackBytes = P::kStackBytes;
  if constexpr (requires { P::kHeapBytes; }) layout.heapBytes = P::kHeapBytes;
  return layout;
}

class Machine {
 public:
  explicit Machine(MachineOptions options = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Back to the state of power-on, far cheaper than a new machine: memory cleared, the clock at
  // 0, every program gone (resident ones included), the BIOS, DOS, keyboard and console as new,
  // the UARTs reset with their devices still attached. Drive C: keeps its folder and files, as a
  // disk does; its open files are closed. References to the components stay valid.
  void Reset();

  // The machine that the pc/ functions act on: the one constructed last and still alive.
  static Machine& Current() {
    if (current_ == nullptr) NoMachine();
    return *current_;
  }

  // ---- Memory ----
  static constexpr uint32_t kMemorySize = 1u << 20;  // the real-mode megabyte
  uint8_t* Memory() { return memory_.get(); }
  uint8_t* At(uint16_t segment, uint16_t offset) {
    return memory_.get() + ((uint32_t(segment) * 16 + offset) & (kMemorySize - 1));
  }
  uint8_t ReadByte(uint32_t linear) const { return memory_[linear & 0xFFFFF]; }
  uint16_t ReadWord(uint32_t linear) const {
    return uint16_t(ReadByte(linear) | (ReadByte(linear + 1) << 8));
  }
  void WriteByte(uint32_t linear, uint8_t value) {
    memory_[linear & 0xFFFFF] = value;
    NoteChange();
  }
  void WriteWord(uint32_t linear, uint16_t value);
  bool Contains(const void* p) const;
  uint32_t LinearOf(const void* p) const;

  // ---- Time ----
  Nanos Now() const { return scheduler_.Now(); }
  // Moves the clock on by `cost`, runs the events that fall due and delivers pending interrupts.
  // Every platform operation calls it, so time passes while the programs poll: the common case,
  // nothing due, stays here.
  void Spend(Nanos cost) {
    scheduler_.Pass(cost);
    if (Now() >= nextStop_ || InterruptDue()) CatchUp();
  }
  // Spend(step) for one pass of a wait loop inside the simulation that looks only at what events
  // and interrupts change, and that ends by itself at `until` at the latest: first the clock moves
  // on by whole steps to the last step before the next event (or the deadline, or `until`), so the
  // loop turns only where it could see something new, at exactly the times it would have.
  void Wait(Nanos step, Nanos until = kNever);

  // ---- Polling ----
  // A program that only reads the same few things over and over is waiting for them to change,
  // and nothing changes them before the next happening: an event, an interrupt delivered, or an
  // operation of a program that is not a pure read. So when the last pure reads repeat with a
  // short period (the same places, the same answers, the same time per turn), the clock moves on
  // by whole turns to the last turn before the next event or the deadline. Every later operation
  // then happens at exactly the virtual time it would have: the loop only turns fewer times on
  // the host. Known cost: a loop that counts its own turns to delay (no event ends it) reads the
  // same things each turn too, so it would take longer in virtual time; MachineOptions turns the
  // skip off where turns are counted.
  //
  // A pure read just done: `what` from ReadOf(), `value` what it returned.
  void NoteRead(uint32_t what, uint64_t value) {
    if (fastForward_) WatchRead(what, value);
  }
  // Anything other than a pure read: what was read before may read differently from now on.
  void NoteChange() { pollWatch_.Restart(); }
  // Said by a handler of the simulation itself during a call that changes nothing but the
  // registers it hands back, so the call counts as a pure read (CallEntry).
  void ServedReadOnly() { servedReadOnly_ = true; }

  // Lets virtual time pass outside any program and outside DOS (InDOS stays as it is; the DOS
  // prompt's own wait is Dos::WaitAtPrompt).
  void Advance(Nanos duration);
  // Advances until `done` holds or `limit` has passed; false on the limit.
  bool AdvanceUntil(const std::function<bool()>& done, Nanos limit);
  // Schedules `action` at virtual time `when` (events at one time run in scheduling order). The
  // action is taken by reference on its way to its slot: every character a UART sends is an
  // event, and each move of a function costs as much as the queueing.
  void Schedule(Nanos when, std::function<void()>&& action) {
    scheduler_.Schedule(when, std::move(action));
    nextStop_ = NextStop();
    NoteChange();
  }
  void ScheduleAfter(Nanos delay, std::function<void()>&& action) {
    Schedule(Now() + delay, std::move(action));
  }
  // The time at which a run that does not finish is stopped with a clear message.
  void SetDeadline(Nanos when) {
    deadline_ = when;
    nextStop_ = NextStop();
  }
  Nanos Deadline() const { return deadline_; }

  // ---- CPU ----
  bool InterruptsEnabled() const { return interruptsEnabled_; }
  void SetInterruptsEnabled(bool on);
  // Runs interrupt `vector` through the vector table as the CPU does, interrupts disabled inside.
  // True when the call was a pure read (see CallEntry).
  bool RaiseInterrupt(uint8_t vector, Regs& regs);
  // Calls the handler at `entry`; `asInterrupt` disables interrupts during it, otherwise it is a
  // far call, which only an entry that ends with a far return survives. The handler runs on its
  // owner's stack; the interrupted code's IF and TF in regs.flags come back unchanged. True when
  // the call was a pure read: a handler of the simulation's own that said ServedReadOnly(). A
  // program's handler never is, since its code changes its own instance unseen.
  bool CallEntry(FarPtr entry, Regs& regs, bool asInterrupt);
  // The entry of a handler; `farReturn`: it ends with a far return instead of iret.
  FarPtr EntryFor(InterruptHandler handler, void* context, int owner, bool farReturn = false);
  FarPtr GetVector(uint8_t vector) const;
  void SetVector(uint8_t vector, FarPtr entry);
  // The SS:SP pair. Nothing is pushed on the host, but a program run sets it to its own stack and
  // gets its caller's back at its end, and a handler that interrupts other code runs at the top
  // of its own program's stack until it returns.
  FarPtr StackPointer() const { return stackPointer_; }

  // ---- I/O bus ----
  void MapPorts(uint16_t first, uint16_t last, PortDevice* device);
  // A read that changes nothing in the device is noted as a pure read, any other as a change.
  uint8_t InPort(uint16_t port);
  void OutPort(uint16_t port, uint8_t value);

  // ---- Components ----
  Pic8259Pair& Pic() { return pic_; }
  sim::Bios& Bios() { return *bios_; }
  sim::Dos& Dos() { return *dos_; }
  sim::Console& Console() { return *console_; }
  KeyboardController& Keyboard() { return *keyboard_; }
  sim::Uart& Uart(uint8_t port);  // port 1 to 4
  // The host folder that is drive C:; empty when the drive is in memory.
  const std::string& DriveC() const { return driveC_; }

  // ---- Program runs ----
  // Runs a program to its end and returns its exit code. The program is an object of type P,
  // built in the simulated memory of its block, whose Main() is the program. A resident program's
  // instance stays alive with its hooks; ResidentInstance<P>() finds it again.
  template <class P>
  uint8_t Run(const std::string& commandLine, ProgramLayout layout = LayoutOf<P>());

  // Starts a run without a Main(): the test calls the instance itself and ends the run with
  // End(). Call() runs a step that may end the program (PcExit).
  template <class P>
  P& Begin(const std::string& commandLine, ProgramLayout layout = LayoutOf<P>());
  void Call(const std::function<void()>& step);
  uint8_t End(uint8_t code = 0);  // normal end of the run begun last: the clean-up chain runs
  bool Running() const { return table_.Running(); }
  uint8_t LastExitCode() const { return lastExitCode_; }
  // The most heap bytes (as the allocator rounds them) that the run ended last held at once.
  uint32_t LastHeapHighWater() const { return lastHeapHighWater_; }

  template <class P>
  P* ResidentInstance();

  Process* CurrentRun();  // the run whose code is executing now (top of the run stack)
  Process* FindProcessByPsp(uint16_t psp);
  Process* FindProcessByAddress(uint32_t linear);
  std::vector<std::unique_ptr<Process>>& Processes() { return table_.All(); }

  // ---- Heap of the current run ----
  void* Allocate(uint16_t size);
  void Release(void* block, uint16_t size);
  uint32_t LargestFreeBlock();

  // Ends the current run with a run-time error message (as the DOS run-time prints it).
  [[noreturn]] void RuntimeError(uint16_t code, const std::string& what);
  const std::string& LastRuntimeError() const { return lastRuntimeError_; }
  // Terminate and stay resident: the current run's block is cut to `paragraphs`.
  bool KeepResident(uint16_t paragraphs);
  void RestoreStartupVectors(Process& process);

  // ---- DOS memory blocks (paragraph allocator over conventional memory) ----
  DosMemory& Arena() { return arena_; }

 private:
  struct Entry {
    InterruptHandler handler;
    void* context;
    int owner;
    bool farReturn;
  };

  [[noreturn]] static void NoMachine();
  void PowerOn();
  void CatchUp();
  void RunDueEvents();
  // When Spend stops a loop next: the next event, or the first moment past the deadline.
  Nanos NextStop() const;
  // The most time that whole `step`s can take and still end before `stop`: a loop of such steps
  // may skip it, since Spend would catch up with nothing inside it.
  Nanos WholeStepsBefore(Nanos stop, Nanos step) const;
  // An interrupt is waiting and would be taken now.
  bool InterruptDue() const { return interruptsEnabled_ && pic_.HasDeliverable(); }
  // NoteRead's work with the watch on, out of line so that the test above inlines everywhere.
  void WatchRead(uint32_t what, uint64_t value);
  void SkipPollingTurns();
  void DeliverInterrupts();
  Process& StartProcess(const std::string& name, const std::string& commandLine,
                        size_t instanceSize, const ProgramLayout& layout);
  void* InstanceAddress(Process& process) { return memory_.get() + process.instance; }
  uint8_t FinishRun(Process& process, const ProgramEnded& ended);
  void RunCleanupChain(Process& process);
  void ForgetProcess(Process& process);
  static std::string NameOf(const char* mangled);

  static inline Machine* current_ = nullptr;
  std::unique_ptr<uint8_t[]> memory_;
  DosMemory arena_;
  std::unique_ptr<PortDevice*[]> ports_;  // the device of each of the 65536 ports, or none
  Scheduler scheduler_;
  Nanos deadline_ = ~Nanos(0);
  // NextStop() as of the last change of the event queue's front or of the deadline, so that
  // Spend, on the path of every platform operation, compares the clock with one value.
  Nanos nextStop_ = kNever;
  bool interruptsEnabled_ = true;
  bool fastForward_;
  PollWatch pollWatch_;
  Pic8259Pair pic_;  // held in place: Spend looks at its output on every operation
  Pic8259Ports picPorts_{pic_};
  bool servedReadOnly_ = false;  // set by the handler of the innermost CallEntry
  FarPtr stackPointer_{0, 0};    // SS:SP; 0000:0000 at the prompt, outside every program
  std::vector<Entry> entries_;
  ProcessTable table_;
  uint8_t lastExitCode_ = 0;
  uint32_t lastHeapHighWater_ = 0;
  std::string driveC_;
  std::string lastRuntimeError_;
  bool ownsDriveC_ = false;
  Nanos stallLimit_;
  Machine* previous_;

  std::unique_ptr<DosFiles> files_;  // drive C:, which DOS uses and a reset keeps
  std::unique_ptr<sim::Bios> bios_;
  std::unique_ptr<sim::Dos> dos_;
  std::unique_ptr<sim::Console> console_;
  std::unique_ptr<KeyboardController> keyboard_;
  std::unique_ptr<sim::Uart> uarts_[4];
};

template <class P>
P& Machine::Begin(const std::string& commandLine, ProgramLayout layout) {
  Process& process = StartProcess(NameOf(typeid(P).name()), commandLine, sizeof(P), layout);
  void* where = InstanceAddress(process);
  P* instance = new (where) P();
  process.destroy = [instance] { instance->~P(); };
  return *instance;
}

template <class P>
uint8_t Machine::Run(const std::string& commandLine, ProgramLayout layout) {
  P& instance = Begin<P>(commandLine, layout);
  Process& process = *table_.Current();
  try {
    instance.Main();
  } catch (const ProgramEnded& ended) {
    return FinishRun(process, ended);
  } catch (...) {
    FinishRun(process, ProgramEnded{255, false});
    throw;
  }
  return FinishRun(process, ProgramEnded{0, false});
}

template <class P>
P* Machine::ResidentInstance() {
  Process* process = table_.FindResident(NameOf(typeid(P).name()));
  return process != nullptr ? static_cast<P*>(InstanceAddress(*process)) : nullptr;
}

}  // namespace sim
