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

void Scheduler::Schedule(Nanos when, std::function<void()> action) {
  when = std::max(when, now_);
  events_.push_back(Event{when, nextSequence_++, std::move(action)});
  std::push_heap(events_.begin(), events_.end(), kEventLater);
}

void Scheduler::RunDue() {
  if (running_) return;
  running_ = true;
  while (!events_.empty() && events_.front().when <= now_) {
    std::pop_heap(events_.begin(), events_.end(), kEventLater);
    Event event = std::move(events_.back());
    events_.pop_back();
    event.action();
  }
  running_ = false;
}

void Scheduler::Reset() {
  *this = Scheduler{};
}

}  // namespace sim
