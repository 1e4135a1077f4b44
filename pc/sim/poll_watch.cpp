// Recognises a program that only polls: the same few reads, with the same answers, over and over.
#include "pc/sim/poll_watch.h"

#include <algorithm>

namespace sim {

// The smallest period wins: its turn is the shortest, so a skip stops closest to the next event.
Nanos PollWatch::TurnTime() const {
  for (uint32_t period = 1; period <= kLongestPeriod; ++period) {
    const uint32_t window = std::max(kShortestWindow, kTurnsSeen * period);
    if (window + period > streak_) return 0;  // longer periods need a longer streak still
    const Nanos turn = Back(0).when - Back(period).when;
    if (turn != 0 && RepeatsWithPeriod(period, window, turn)) return turn;
  }
  return 0;
}

// The last `window` reads each match the one `period` places before them, `turn` earlier.
bool PollWatch::RepeatsWithPeriod(uint32_t period, uint32_t window, Nanos turn) const {
  for (uint32_t back = 0; back < window; ++back) {
    const Read& read = Back(back);
    const Read& before = Back(back + period);
    if (read.what != before.what || read.value != before.value || read.when - before.when != turn) {
      return false;
    }
  }
  return true;
}

}  // namespace sim
