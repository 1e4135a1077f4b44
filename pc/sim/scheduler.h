// The simulated PC's clock and its queue of timed events.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace sim {

// Virtual time is counted in nanoseconds from power-on.
using Nanos = uint64_t;
constexpr Nanos kNever = ~Nanos(0);

class Scheduler {
 public:
  Nanos Now() const { return now_; }
  // When the earliest event falls due; kNever without events.
  Nanos NextEventTime() const { return queue_.empty() ? kNever : queue_.front().when; }
  // Moves the clock on by `duration`, or to `when` unless it is already later.
  void Pass(Nanos duration) { now_ += duration; }
  void MoveTo(Nanos when) {
    if (when > now_) now_ = when;
  }
  // Queues `action` at `when` (the present for a time already gone); events at one time run in
  // the order they were queued.
  void Schedule(Nanos when, std::function<void()>&& action);
  // Runs every event that is due now, those the events queue for now included. An event that lets
  // time pass comes back here without running any: events never nest.
  void RunDue();
  // No events, the clock at 0.
  void Reset();

 private:
  // The heap orders small entries; each action stays in its slot from its queueing until it
  // runs, so that reordering the queue never moves an action.
  struct Entry {
    Nanos when;
    uint64_t sequence;
    uint32_t slot;  // in actions_
  };

  Nanos now_ = 0;
  uint64_t nextSequence_ = 0;
  std::vector<Entry> queue_;                   // a min-heap on (when, sequence)
  std::deque<std::function<void()>> actions_;  // a deque: a slot stays put while others are added
  std::vector<uint32_t> freeSlots_;            // slots of actions_ that hold no action
  bool running_ = false;
};

}  // namespace sim
