// The table of program runs.
#include "pc/sim/process_table.h"

#include <algorithm>

namespace sim {

// Keeps each run in processes_, which owns it, and a plain pointer to it in runs_ until it ends,
// the innermost last. End leaves the owned entry in place, so pointers to the run stay valid after
// it, and the finders scan the entries oldest first.
Process& ProcessTable::Begin(std::unique_ptr<Process> process) {
  processes_.push_back(std::move(process));
  runs_.push_back(processes_.back().get());
  return *processes_.back();
}

void ProcessTable::End(Process& process) {
  runs_.erase(std::find(runs_.begin(), runs_.end(), &process));
}

Process* ProcessTable::FindByPsp(uint16_t psp) const {
  for (const auto& process : processes_) {
    if (process->alive && process->psp == psp) return process.get();
  }
  return nullptr;
}

Process* ProcessTable::FindByAddress(uint32_t linear) const {
  for (const auto& process : processes_) {
    // A paragraph is 16 bytes: PSP 0x1000 with 0x20 paragraphs covers 0x10000 up to, not
    // including, 0x10200.
    const uint32_t start = uint32_t(process->psp) * 16;
    if (process->alive && linear >= start && linear < start + process->paragraphs * 16u) {
      return process.get();
    }
  }
  return nullptr;
}

Process* ProcessTable::FindResident(const std::string& name) const {
  for (const auto& process : processes_) {
    if (process->alive && process->resident && process->name == name) return process.get();
  }
  return nullptr;
}

Process* ProcessTable::FindById(int id) const {
  for (const auto& process : processes_) {
    if (process->id == id) return process.get();
  }
  return nullptr;
}

void ProcessTable::Reset() {
  // Clean-up runs before the entries go, since each callback is stored in its own entry.
  for (auto& process : processes_) {
    if (process->destroy) process->destroy();
  }
  processes_.clear();
  runs_.clear();
  nextId_ = 1;
}

}  // namespace sim
