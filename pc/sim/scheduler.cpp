// The simulated PC's clock and its queue of timed events.
#include "pc/sim/scheduler.h"

#include <algorithm>

namespace sim {

namespace {
// Orders the heap so that the earliest event, and of equal ones the first queued, is on top.
constexpr auto kEventLater = [](const auto& a, const auto& b) {
  return a.when != b.when ? a.when > b.when : a.sequence > b.sequence;
};
}  // namespace

void Scheduler::Schedule(Nanos when, std::function<void()>&& action) {
  uint32_t slot;
  if (freeSlots_.empty()) {
    slot = uint32_t(actions_.size());
    actions_.push_back(std::move(action));
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    actions_[slot] = std::move(action);
  }
  queue_.push_back(Entry{std::max(when, now_), nextSequence_++, slot});
  std::push_heap(queue_.begin(), queue_.end(), kEventLater);
}

// The action runs in its slot, which is freed once it has run (also when it throws): the events
// it queues take other slots, and the slots stay where they are while it runs.
void Scheduler::RunDue() {
  if (running_) return;
  running_ = true;
  while (!queue_.empty() && queue_.front().when <= now_) {
    std::pop_heap(queue_.begin(), queue_.end(), kEventLater);
    const uint32_t slot = queue_.back().slot;
    queue_.pop_back();
    struct FreeSlot {
      Scheduler& scheduler;
      uint32_t slot;
      ~FreeSlot() {
        scheduler.actions_[slot] = nullptr;
        scheduler.freeSlots_.push_back(slot);
      }
    } done{*this, slot};
    actions_[slot]();
  }
  running_ = false;
}

void Scheduler::Reset() {
  *this = Scheduler{};
}

}  // namespace sim
