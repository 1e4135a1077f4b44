// The table of program runs: every program started on the machine, resident ones included, and
// the stack of runs whose code is executing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "pc/sim/program_heap.h"

namespace sim {

// One run of a program: its PSP, its memory block, its heap and its clean-up chain.
struct Process {
  int id = 0;
  std::string name;
  uint16_t psp = 0;           // segment of the PSP, which starts the program's block
  uint16_t paragraphs = 0;    // size of the block
  uint32_t instance = 0;      // linear address of the program's instance
  uint16_t stackSegment = 0;  // the program's stack, between its instance and its heap
  uint16_t stackTop = 0;      // SP at the top of that stack, where a switched-in handler starts
  ProgramHeap heap;
  CleanupLink cleanup{nullptr, nullptr};
  uint8_t fileMode = kOpenReadWrite;  // the run-time's file-open mode
  uint16_t parentPsp = 0;
  FarPtr parentDta{0, 0};
  FarPtr parentStack{0, 0};      // the CPU's SS:SP when the run began, back at its end
  bool parentInterrupts = true;  // the interrupt flag when the run began: DOS returns with it
  std::vector<std::pair<uint8_t, FarPtr>> startupVectors;  // as before the run-time took them
  bool resident = false;
  bool alive = true;
  std::function<void()> destroy;  // runs the instance's destructor
};

class ProcessTable {
 public:
  int NewId() { return nextId_++; }
  // Enters the run in the table and puts it on top of the run stack.
  Process& Begin(std::unique_ptr<Process> process);
  // Takes the run off the run stack; its entry stays (a resident program lives on).
  void End(Process& process);
  // The run whose code is executing now (top of the run stack), or none.
  Process* Current() const { return runs_.empty() ? nullptr : runs_.back(); }
  bool Running() const { return !runs_.empty(); }

  // Runs that are alive: by PSP, by an address inside their block, resident by name; by id also
  // when ended.
  Process* FindByPsp(uint16_t psp) const;
  Process* FindByAddress(uint32_t linear) const;
  Process* FindResident(const std::string& name) const;
  Process* FindById(int id) const;
  std::vector<std::unique_ptr<Process>>& All() { return processes_; }

  // Empty again: the instances still alive are destroyed, ids start at 1.
  void Reset();

 private:
  std::vector<std::unique_ptr<Process>> processes_;
  std::vector<Process*> runs_;
  int nextId_ = 1;
};

}  // namespace sim
