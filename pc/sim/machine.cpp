// The simulated PC: memory, virtual clock, interrupt delivery, ports and program runs.
#include "pc/sim/machine.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "pc/bios_data.h"
#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/host_folder_drive.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/memory_drive.h"
#include "pc/sim/pic8259.h"
#include "pc/sim/uart.h"

namespace sim {

namespace {

// Handler entry points live in an otherwise unused ROM area, four bytes apart.
constexpr uint16_t kEntrySegment = 0xD000;
// Conventional memory that DOS hands out in blocks.
constexpr uint16_t kFirstFreeSegment = 0x0100;
constexpr uint16_t kEndOfMemorySegment = 0xA000;
// Sixteen paragraphs of 16 bytes make the 256 bytes that StartProcess clears and fills ahead of
// the program's instance.
constexpr uint16_t kPspParagraphs = 16;

// The index is the COM number less one, which Uart() relies on. COM1 and COM3 share IRQ 4, COM2
// and COM4 share IRQ 3.
constexpr struct {
  uint16_t base;
  uint8_t irq;
} kUartWiring[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

}  // namespace

Machine::Machine(MachineOptions options)
    : memory_(new uint8_t[kMemorySize]()),
      arena_(kFirstFreeSegment, kEndOfMemorySegment),
      ports_(new PortDevice*[0x10000]()),
      fastForward_(options.fastForwardPolling),
      stallLimit_(options.stallLimit),
      previous_(current_) {
  if (options.driveCInMemory) {
    files_ = std::make_unique<DosFiles>(std::make_unique<MemoryDrive>());
  } else {
    driveC_ = options.driveC;
    if (driveC_.empty()) {
      // mkdtemp writes the final name into this array, so it must be writable and is copied to
      // driveC_ before it goes out of scope. Only this path sets ownsDriveC_, so the destructor
      // never deletes a folder named in the options.
      char pattern[] = "/tmp/zor-drive-c-XXXXXX";
      const char* made = mkdtemp(pattern);
      if (made == nullptr) throw SimError("cannot make a folder for drive C:");
      driveC_ = made;
      ownsDriveC_ = true;
    }
    files_ = std::make_unique<DosFiles>(std::make_unique<HostFolderDrive>(driveC_));
  }
  // Set before the components are built, so that Current() already means this machine in their
  // constructors. The machine current until now was saved in previous_ by the initializer list.
  current_ = this;
  keyboard_ = std::make_unique<KeyboardController>(*this);
  console_ = std::make_unique<sim::Console>(*this);
  bios_ = std::make_unique<sim::Bios>(*this);
  dos_ = std::make_unique<sim::Dos>(*this, *files_);
  MapPorts(0x20, 0x21, &picPorts_);
  // Ports 60h and 64h are mapped one by one, so that 61h to 63h stay without a device and read as
  // FFh. The map holds plain pointers, which is why Reset rebuilds the components at their old
  // addresses.
  MapPorts(0x60, 0x60, keyboard_.get());
  MapPorts(0x64, 0x64, keyboard_.get());
  MapPorts(0xA0, 0xA1, &picPorts_);
  MapPorts(0x3B8, 0x3B8, bios_.get());
  MapPorts(0x3D8, 0x3D8, bios_.get());
  for (int i = 0; i < 4; ++i) {
    uarts_[i] = std::make_unique<sim::Uart>(*this, kUartWiring[i].base, kUartWiring[i].irq,
                                            options.uartKind[i]);
    MapPorts(kUartWiring[i].base, uint16_t(kUartWiring[i].base + 7), uarts_[i].get());
  }
  PowerOn();
}

void Machine::PowerOn() {
  bios_->PowerOn();
  dos_->PowerOn();
}

namespace {
// Builds `object` anew where it stands, so that references to it stay valid.
template <class T, class... Args>
void Rebuild(T& object, Args&&... args) {
  // The owning unique_ptr and the port map keep the same address throughout; only the object's
  // state is new.
  object.~T();
  new (&object) T(std::forward<Args>(args)...);
}
}  // namespace

// The order matters: the scheduler is emptied before the deadline is set, memory is cleared before
// the BIOS and DOS are built again, and PowerOn comes last, when every component is fresh. The
// ports are not mapped again, since no device has moved.
void Machine::Reset() {
  table_.Reset();
  lastExitCode_ = 0;
  lastHeapHighWater_ = 0;
  lastRuntimeError_.clear();
  scheduler_.Reset();
  // Also recomputes nextStop_ from the emptied event queue; otherwise Spend would go on comparing
  // the clock with a stop from before the reset.
  SetDeadline(kNever);
  interruptsEnabled_ = true;
  pollWatch_ = PollWatch{};
  servedReadOnly_ = false;
  stackPointer_ = FarPtr{0, 0};
  // Entry addresses are indexes into this list, so they lose their meaning here; the memset below
  // wipes the vectors that held them.
  entries_.clear();
  arena_.Reset();
  MarkUsable(memory_.get(), kMemorySize);
  std::memset(memory_.get(), 0, kMemorySize);
  pic_.Reset();
  Rebuild(*keyboard_, *this);
  Rebuild(*console_, *this);
  Rebuild(*bios_, *this);
  files_->PowerOn();
  Rebuild(*dos_, *this, *files_);
  for (auto& uart : uarts_) uart->Reset();
  PowerOn();
}

Machine::~Machine() {
  MarkUsable(memory_.get(), kMemorySize);
  // This presumes that machines are destroyed in the reverse order of their construction;
  // otherwise current_ could point to one that is gone.
  current_ = previous_;
  if (ownsDriveC_) {
    // The overload with an error code is used because a destructor must not throw when the folder
    // cannot be removed.
    std::error_code ignored;
    std::filesystem::remove_all(driveC_, ignored);
  }
}

void Machine::NoMachine() {
  throw SimError("no simulated PC exists");
}

// ---- Memory ----

void Machine::WriteWord(uint32_t linear, uint16_t value) {
  // Low byte first, as ReadWord expects. WriteByte masks each address on its own, so a word at
  // FFFFFh puts its high byte at address 0.
  WriteByte(linear, LowByte(value));
  WriteByte(linear + 1, HighByte(value));
}

bool Machine::Contains(const void* p) const {
  auto* byte = static_cast<const uint8_t*>(p);
  return byte >= memory_.get() && byte < memory_.get() + kMemorySize;
}

// The inverse of At() for host pointers. A pointer to an ordinary host object has no segment and
// offset, so it is an error rather than a wrong address.
uint32_t Machine::LinearOf(const void* p) const {
  if (!Contains(p)) {
    throw SimError("a far address was asked for data outside the simulated memory");
  }
  return uint32_t(static_cast<const uint8_t*>(p) - memory_.get());
}

// ---- Time ----

void Machine::DeliverInterrupts() {
  // The condition is tested anew after each handler: CallEntry has by then restored the interrupt
  // flag, and the handler may have raised or cleared other requests.
  while (InterruptDue()) {
    NoteChange();
    const uint8_t vector = pic_.Acknowledge();
    Regs regs{};
    // InterruptDue() holds only with interrupts enabled, so the interrupted code is shown with IF
    // set.
    regs.flags = kInterruptFlag;
    RaiseInterrupt(vector, regs);
  }
}

void Machine::CatchUp() {
  // The comparison is strict, so a run may still act at the deadline itself; NextStop adds one
  // nanosecond to match.
  if (Now() > deadline_) {
    SetDeadline(kNever);  // the clean-up that follows must not stall again
    throw SimError("simulated PC: the program was still waiting after " +
                   std::to_string(stallLimit_ / kSecond) +
                   " s of virtual time; nothing is going to end that wait");
  }
  // Events go first because they are what raises IRQ lines, as a keyboard byte does; their
  // interrupts are then delivered in the same pass.
  RunDueEvents();
  DeliverInterrupts();
}

void Machine::RunDueEvents() {
  NoteChange();
  scheduler_.RunDue();
  // Running events takes them off the queue and may add others, so the cached stop has to be found
  // again.
  nextStop_ = NextStop();
}

Nanos Machine::NextStop() const {
  // kNever means no deadline and must stay as it is; adding one to it would not give a later time.
  const Nanos pastDeadline = deadline_ == kNever ? kNever : deadline_ + 1;
  return std::min(scheduler_.NextEventTime(), pastDeadline);
}

void Machine::WatchRead(uint32_t what, uint64_t value) {
  if (pollWatch_.Note(what, value, Now())) SkipPollingTurns();
}

// The turns skipped would each have read what the last turn read, at times before the next stop,
// where Spend would not have caught up with anything.
void Machine::SkipPollingTurns() {
  if (InterruptDue()) return;  // the next Spend delivers it
  const Nanos stop = NextStop();
  if (stop == kNever || stop <= Now()) return;  // nothing to skip to: no period is looked for
  // A turn that costs no time would never reach the stop, and WholeStepsBefore divides by it.
  const Nanos turn = pollWatch_.TurnTime();
  if (turn == 0) return;
  const Nanos skipped = WholeStepsBefore(stop, turn);
  if (skipped == 0) return;
  scheduler_.Pass(skipped);
  NoteChange();  // the next turn starts a streak of its own
}

void Machine::Wait(Nanos step, Nanos until) {
  // With an interrupt due, nothing is skipped and the Spend below delivers it at the end of this
  // step. A zero step must not reach the division in WholeStepsBefore.
  if (fastForward_ && step != 0 && !InterruptDue()) {
    scheduler_.Pass(WholeStepsBefore(std::min(NextStop(), until), step));
  }
  // The skip ends short of the next stop, so this step is the one that reaches or passes it and
  // lets CatchUp run the event.
  Spend(step);
}

Nanos Machine::WholeStepsBefore(Nanos stop, Nanos step) const {
  if (stop == kNever || stop <= Now()) return 0;
  // The 1 keeps the result strictly before `stop`. At time 100 with steps of 250, a stop at 1000
  // gives 899 / 250 = 3 steps, or 750; a stop at 850 gives 749 / 250 = 2 steps, or 500, so that
  // the next real step lands on 850.
  return (stop - 1 - Now()) / step * step;
}

void Machine::Advance(Nanos duration) {
  const Nanos target = Now() + duration;
  // Handlers that run meanwhile call Spend and are held to the stall limit too. Advancing 1 s from
  // 10 s with the default limit sets the deadline to 131 s.
  SetDeadline(target + stallLimit_);
  while (true) {
    RunDueEvents();
    DeliverInterrupts();
    // An event exactly at the target still runs inside the loop. Events scheduled by others on the
    // way are seen as well, since the queue is asked again each turn.
    if (scheduler_.NextEventTime() > target) break;
    scheduler_.MoveTo(scheduler_.NextEventTime());
  }
  scheduler_.MoveTo(target);
  RunDueEvents();
  DeliverInterrupts();
}

bool Machine::AdvanceUntil(const std::function<bool()>& done, Nanos limit) {
  NoteChange();  // time passes in jumps, not in the costs of a program's reads
  const Nanos target = Now() + limit;
  SetDeadline(target + stallLimit_);
  // The condition is tested first, so a state already reached costs no time, and then after each
  // event time, because only events and interrupts change anything here.
  while (!done()) {
    // No event is left up to the target, so the clock goes straight there; the last test is for
    // conditions that depend on the time itself.
    if (scheduler_.NextEventTime() > target) {
      scheduler_.MoveTo(target);
      return done();
    }
    scheduler_.MoveTo(scheduler_.NextEventTime());
    RunDueEvents();
    DeliverInterrupts();
  }
  return true;
}

// ---- CPU ----

void Machine::SetInterruptsEnabled(bool on) {
  interruptsEnabled_ = on;
  // Requests that came in while interrupts were off are taken at once, before the caller goes on.
  if (on) DeliverInterrupts();
}

FarPtr Machine::EntryFor(InterruptHandler handler, void* context, int owner, bool farReturn) {
  // Asking again for the same four values returns the same address, so repeated installing does
  // not use up entries. The third handler, index 2, is D000:0008.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].handler == handler && entries_[i].context == context &&
        entries_[i].owner == owner && entries_[i].farReturn == farReturn) {
      return FarPtr{uint16_t(i * 4), kEntrySegment};
    }
  }
  // At four bytes each, 4000h entries fill the 64 KB that a 16-bit offset can reach; the last one
  // is at FFFCh.
  if (entries_.size() >= 0x4000) throw SimError("too many interrupt handlers installed");
  entries_.push_back(Entry{handler, context, owner, farReturn});
  return FarPtr{uint16_t((entries_.size() - 1) * 4), kEntrySegment};
}

FarPtr Machine::GetVector(uint8_t vector) const {
  // Each vector takes four bytes, offset before segment: vector 21h is read at linear 84h and 86h.
  return FarPtr{ReadWord(vector * 4u), ReadWord(vector * 4u + 2)};
}

void Machine::SetVector(uint8_t vector, FarPtr entry) {
  WriteWord(vector * 4u, entry.offset);
  WriteWord(vector * 4u + 2, entry.segment);
}

bool Machine::RaiseInterrupt(uint8_t vector, Regs& regs) {
  const FarPtr entry = GetVector(vector);
  // Memory starts out as zeros, so a zero vector means that nobody installed a handler.
  if (entry.segment == 0 && entry.offset == 0) {
    char text[80];
    snprintf(text, sizeof text, "interrupt %02Xh was raised but its vector is 0000:0000", vector);
    throw SimError(text);
  }
  return CallEntry(entry, regs, true);
}

// An address is only a number here: its offset divided by four picks the entry. All checks come
// before any state is changed, so a refused call leaves flags and stack alone.
bool Machine::CallEntry(FarPtr entry, Regs& regs, bool asInterrupt) {
  const size_t index = entry.offset / 4u;
  if (entry.segment != kEntrySegment || entry.offset % 4 != 0 || index >= entries_.size()) {
    char text[80];
    snprintf(text, sizeof text, "a call went to %04X:%04X, where no handler is", entry.segment,
             entry.offset);
    throw SimError(text);
  }
  // A copy, since the handler may install others through EntryFor, and the growing vector would
  // leave a reference dangling.
  const Entry target = entries_[index];
  if (!asInterrupt && !target.farReturn) {
    char text[96];
    snprintf(text, sizeof text, "a far call went to %04X:%04X, a handler that returns with iret",
             entry.segment, entry.offset);
    throw SimError(text);
  }
  Process* owner = nullptr;
  // An owner above 0 is a process id; other entries run without a program's stack and may count as
  // pure reads.
  if (target.owner > 0) {
    owner = table_.FindById(target.owner);
    if (owner == nullptr || !owner->alive) {
      char text[96];
      snprintf(text, sizeof text, "a call went to %04X:%04X, into a program that has ended",
               entry.segment, entry.offset);
      throw SimError(text);
    }
  }
  // The flags and the stack come back as they were, also when the program ends inside the call;
  // a call that did not finish as a pure read counts as a change.
  struct Restore {
    Machine& machine;
    bool enabled;
    FarPtr stack;
    bool outerReadOnly;
    // Stays false when the handler throws, so an unfinished call is noted as a change.
    bool readOnly = false;
    ~Restore() {
      machine.interruptsEnabled_ = enabled;
      machine.stackPointer_ = stack;
      machine.servedReadOnly_ = outerReadOnly;
      if (!readOnly) machine.NoteChange();
    }
  } restore{*this, interruptsEnabled_, stackPointer_, servedReadOnly_};
  // Cleared so that only this handler's own word counts; the outer call gets its value back in
  // ~Restore.
  servedReadOnly_ = false;
  if (asInterrupt) interruptsEnabled_ = false;
  // A handler entered while its own program's stack is in use keeps the current pointer; going
  // back to the top would mean overwriting frames in use.
  if (owner != nullptr && stackPointer_.segment != owner->stackSegment) {
    stackPointer_ = FarPtr{owner->stackTop, owner->stackSegment};
  }
  const uint16_t interruptedControl = regs.flags & (kInterruptFlag | kTrapFlag);
  target.handler(target.context, regs);
  // IF and TF are the caller's again whatever the handler did to them, while the other flags, such
  // as carry, pass through as results.
  regs.flags = uint16_t((regs.flags & ~(kInterruptFlag | kTrapFlag)) | interruptedControl);
  restore.readOnly = owner == nullptr && servedReadOnly_;
  return restore.readOnly;
}

// ---- I/O bus ----

// A port that a device already answers keeps it: the first mapping wins.
void Machine::MapPorts(uint16_t first, uint16_t last, PortDevice* device) {
  // The counter is wider than the port number: a 16-bit one would wrap after FFFFh and never end
  // the loop.
  for (uint32_t port = first; port <= last; ++port) {
    if (ports_[port] == nullptr) ports_[port] = device;
  }
}

uint8_t Machine::InPort(uint16_t port) {
  PortDevice* device = ports_[port];
  if (device != nullptr && !device->ReadChangesNothing(port)) {
    // The change is noted before the device is read, whereas a pure read is noted below with the
    // value it returned. That later note may move the clock, when the value is already fetched.
    NoteChange();
    return device->In(port);
  }
  const uint8_t value = device != nullptr ? device->In(port) : 0xFF;  // nothing: the bus floats
  NoteRead(ReadOf(ReadKind::kPort, port), value);
  return value;
}

void Machine::OutPort(uint16_t port, uint8_t value) {
  NoteChange();
  if (PortDevice* device = ports_[port]) device->Out(port, value);
}

sim::Uart& Machine::Uart(uint8_t port) {
  if (port < 1 || port > 4) throw SimError("there is no COM" + std::to_string(port));
  return *uarts_[port - 1];
}

// ---- Program runs ----

std::string Machine::NameOf(const char* mangled) {
  int status = 0;
  // The result comes from malloc and is freed below, which is harmless for null. If demangling
  // fails the raw name serves; Begin and ResidentInstance both come through here, so their names
  // agree.
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && readable != nullptr ? readable : mangled;
  std::free(readable);
  return name;
}

// The program's block holds, from low to high, the PSP, the instance, the stack and the heap. The
// parent's PSP, DTA, stack and interrupt flag are saved before they are replaced, and FinishRun
// puts them back.
Process& Machine::StartProcess(const std::string& name, const std::string& commandLine,
                               size_t instanceSize, const ProgramLayout& layout) {
  auto process = std::make_unique<Process>();
  process->id = table_.NewId();
  process->name = name;
  // Sizes round up to whole paragraphs: 100 bytes give 115 / 16 = 7 paragraphs, or 112 bytes.
  const uint32_t instanceParagraphs = uint32_t((instanceSize + 15) / 16);
  const uint32_t stackParagraphs = (uint32_t(layout.stackBytes) + 15) / 16;
  const uint32_t heapParagraphs = (layout.heapBytes + 15) / 16;
  const uint32_t total = kPspParagraphs + instanceParagraphs + stackParagraphs + heapParagraphs;
  // The paragraph count is passed on and stored as 16 bits, so a larger sum must stop here before
  // it is cut.
  if (total > 0xFFFF) throw SimError("program " + name + " does not fit into memory");
  const uint16_t environment = arena_.Allocate(layout.environmentParagraphs, process->id);
  const uint16_t psp = arena_.Allocate(uint16_t(total), process->id);
  if (psp == 0 || environment == 0) throw SimError("not enough memory to start " + name);
  process->psp = psp;
  process->paragraphs = uint16_t(total);
  process->instance = (uint32_t(psp) + kPspParagraphs) * 16;
  process->stackSegment = uint16_t(psp + kPspParagraphs + instanceParagraphs);
  process->stackTop = layout.stackBytes;
  process->heap = ProgramHeap(
      memory_.get(), (uint32_t(process->stackSegment) + stackParagraphs) * 16, heapParagraphs * 16);
  process->parentPsp = dos_->CurrentPsp();
  process->parentDta = dos_->Dta();
  process->parentStack = stackPointer_;
  process->parentInterrupts = interruptsEnabled_;

  // The PSP: INT 20h at 00h, end of the block at 02h, the parent at 16h, the environment at 2Ch,
  // the command tail at 80h.
  const uint32_t base = uint32_t(psp) * 16;
  std::memset(memory_.get() + base, 0, 256);
  WriteWord(base + 0x00, 0x20CD);
  WriteWord(base + 0x02, uint16_t(psp + total));
  WriteWord(base + 0x16, process->parentPsp);
  WriteWord(base + 0x2C, environment);
  const std::string tail = commandLine.empty() ? "" : " " + commandLine;
  // The tail area has 128 bytes: the length, at most 126 characters and the carriage return, which
  // then falls on FFh, the last byte of the PSP.
  const size_t tailLength = std::min<size_t>(tail.size(), 126);
  WriteByte(base + 0x80, uint8_t(tailLength));
  std::memcpy(memory_.get() + base + 0x81, tail.data(), tailLength);
  WriteByte(base + 0x81 + uint32_t(tailLength), 0x0D);
  // Zero-ended strings, an empty one to end the list, the word 0001 and then the program's path:
  // 50 bytes, which fit the 64 of the default layout.
  const std::string environmentText = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" +
                                      '\0' + '\0' + '\1' + '\0' + "C:\\PROGRAM.EXE" + '\0';
  std::memcpy(memory_.get() + uint32_t(environment) * 16, environmentText.data(),
              std::min<size_t>(environmentText.size(), layout.environmentParagraphs * 16u));

  // The run-time's own start-up takes over division error, Ctrl-C and critical error.
  for (uint8_t vector : {uint8_t(0x00), uint8_t(0x23), uint8_t(0x24)}) {
    // The old vectors are recorded before the run-time's are set, for RestoreStartupVectors.
    process->startupVectors.push_back({vector, GetVector(vector)});
  }
  SetVector(0x00, dos_->RuntimeDivideEntry());
  SetVector(0x23, dos_->RuntimeBreakEntry());
  SetVector(0x24, dos_->RuntimeCriticalEntry());

  dos_->SetCurrentPsp(psp);
  // The default DTA lies at PSP:0080h, on top of the command tail, so a program must read its tail
  // before DOS writes to the DTA.
  dos_->SetDta(FarPtr{0x80, psp});
  stackPointer_ = FarPtr{layout.stackBytes, process->stackSegment};
  Process& started = table_.Begin(std::move(process));
  SetDeadline(Now() + stallLimit_);
  NoteChange();
  return started;
}

void Machine::Call(const std::function<void()>& step) {
  if (!table_.Running()) throw SimError("Call() needs a program run begun with Begin()");
  Process& process = *table_.Current();
  SetDeadline(Now() + stallLimit_);
  NoteChange();
  // Only ProgramEnded finishes the run. Any other exception goes on to the caller with the run
  // still open.
  try {
    step();
  } catch (const ProgramEnded& ended) {
    FinishRun(process, ended);
  }
}

uint8_t Machine::End(uint8_t code) {
  if (!table_.Running()) throw SimError("End() without a program run");
  return FinishRun(*table_.Current(), ProgramEnded{code, false});
}

void Machine::RestoreStartupVectors(Process& process) {
  for (const auto& [vector, entry] : process.startupVectors) SetVector(vector, entry);
  // With the list empty, a second call does nothing and cannot undo vectors set since.
  process.startupVectors.clear();
}

void Machine::RunCleanupChain(Process& process) {
  // Each link calls the one installed before it; a link that ends the program again only
  // stops the chain, as an exit inside an exit procedure does.
  while (process.cleanup.routine != nullptr) {
    const CleanupLink link = process.cleanup;
    // The link is taken off before it is called, so one that ends the program again is not run
    // twice. The loop goes on only if the routine put another link in place.
    process.cleanup = CleanupLink{nullptr, nullptr};
    try {
      link.routine(link.context);
    } catch (const ProgramEnded&) {
    }
  }
}

// The clean-up chain runs first, while the program's files, vectors, PSP and stack are still its
// own. A program that stays resident skips the chain and keeps its vectors, but its files are
// closed too.
uint8_t Machine::FinishRun(Process& process, const ProgramEnded& ended) {
  SetDeadline(kNever);
  NoteChange();
  if (!ended.resident) RunCleanupChain(process);
  dos_->Files().CloseAllOf(process.id);
  if (!ended.resident) RestoreStartupVectors(process);
  dos_->SetCurrentPsp(process.parentPsp);
  dos_->SetDta(process.parentDta);
  stackPointer_ = process.parentStack;
  interruptsEnabled_ = process.parentInterrupts;
  table_.End(process);
  lastExitCode_ = ended.code;
  // Read before ForgetProcess gives the block back.
  lastHeapHighWater_ = process.heap.HighWater();
  if (ended.resident) {
    process.resident = true;
  } else {
    ForgetProcess(process);
  }
  return ended.code;
}

void Machine::ForgetProcess(Process& process) {
  // The instance lies inside the block, so its destructor must run before the memory is freed.
  if (process.destroy) process.destroy();
  process.destroy = nullptr;
  process.alive = false;
  MarkUsable(memory_.get() + uint32_t(process.psp) * 16, process.paragraphs * 16u);
  // Frees by owner, which takes in the environment block allocated under the same id.
  arena_.FreeAllOf(process.id);
}

Process* Machine::CurrentRun() {
  return table_.Current();
}

Process* Machine::FindProcessByPsp(uint16_t psp) {
  return table_.FindByPsp(psp);
}

Process* Machine::FindProcessByAddress(uint32_t linear) {
  return table_.FindByAddress(linear);
}

bool Machine::KeepResident(uint16_t paragraphs) {
  Process* process = CurrentRun();
  // Fewer than 16 paragraphs would cut into the PSP itself.
  if (process == nullptr || paragraphs < kPspParagraphs) return false;
  const uint16_t kept = arena_.Shrink(process->psp, paragraphs);
  if (kept == 0) return false;
  // From a block of 4880 paragraphs of which 1000 are kept, the upper 3880 are made usable again
  // for whoever gets them next.
  if (kept < process->paragraphs) {
    MarkUsable(memory_.get() + (uint32_t(process->psp) + kept) * 16,
               uint32_t(process->paragraphs - kept) * 16);
    process->paragraphs = kept;
  }
  return true;
}

// ---- Heap of the current run ----

void* Machine::Allocate(uint16_t size) {
  Process* process = CurrentRun();
  if (process == nullptr) throw SimError("a heap block was asked for outside any program run");
  const std::optional<uint32_t> block = process->heap.Allocate(size);
  // RuntimeError throws, so the line below is reached only with a block in hand.
  if (!block) RuntimeError(203, "heap overflow");
  return memory_.get() + *block;
}

void Machine::Release(void* block, uint16_t size) {
  // The owner is found by address and not taken from the current run, so a resident program's
  // handler can release its own block while another program runs.
  Process* owner = FindProcessByAddress(LinearOf(block));
  if (owner == nullptr) throw SimError("a heap block was released that no program owns");
  switch (owner->heap.Release(LinearOf(block), size)) {
    case ProgramHeap::Released::kDone:
      return;
    case ProgramHeap::Released::kOutside:
      throw SimError("a block outside the heap of " + owner->name + " was released");
    case ProgramHeap::Released::kTwice:
      throw SimError("a heap block of " + owner->name + " was released twice");
  }
}

uint32_t Machine::LargestFreeBlock() {
  Process* process = CurrentRun();
  return process != nullptr ? process->heap.LargestFree() : 0;
}

void Machine::RuntimeError(uint16_t code, const std::string& what) {
  // The reason is kept for LastRuntimeError() only; the console shows just the code. The message
  // is written before the throw, while the program is still the current run.
  lastRuntimeError_ = what;
  console_->Write(ViewOf("Runtime error " + std::to_string(code) + " at 0000:0000.\r\n"));
  throw ProgramEnded{uint8_t(code), false};
}

}  // namespace sim
