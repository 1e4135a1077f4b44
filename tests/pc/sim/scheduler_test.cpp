// The clock and the event queue: order of events, times gone by, events that let time pass.
#include "pc/sim/scheduler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Scheduler, EventsRunInTimeOrderAndOfOneTimeInQueueingOrder) {
  sim::Scheduler clock;
  std::string order;
  clock.Schedule(30, [&] { order += "c"; });
  clock.Schedule(10, [&] { order += "a"; });
  clock.Schedule(30, [&] { order += "d"; });
  clock.Schedule(20, [&] { order += "b"; });
  EXPECT_EQ(clock.NextEventTime(), 10u);
  clock.MoveTo(25);
  clock.RunDue();
  EXPECT_EQ(order, "ab");
  EXPECT_EQ(clock.NextEventTime(), 30u);
  clock.MoveTo(20);
  EXPECT_EQ(clock.Now(), 25u) << "the clock never goes back";
  clock.Pass(5);
  clock.RunDue();
  EXPECT_EQ(order, "abcd");
  EXPECT_EQ(clock.NextEventTime(), sim::kNever);
}

TEST(Scheduler, AnEventForTheTimeGoneByRunsNowAndEventsNeverNest) {
  sim::Scheduler clock;
  std::string order;
  clock.MoveTo(100);
  clock.Schedule(50, [&] {
    order += "late ";
    clock.Schedule(clock.Now(), [&] { order += "queued-now "; });
    clock.Pass(10);
    clock.RunDue();  // as a program polling inside an event does
    order += "back ";
  });
  EXPECT_EQ(clock.NextEventTime(), 100u);
  clock.RunDue();
  EXPECT_EQ(order, "late back queued-now ");
  clock.Schedule(500, [] {});
  clock.Reset();
  EXPECT_EQ(clock.Now(), 0u);
  EXPECT_EQ(clock.NextEventTime(), sim::kNever);
}

// Actions are kept apart from the queue's order and their places are used again: an event that
// queues others while it runs, and events that wait long past many others, still run their own
// actions with what they captured.
TEST(Scheduler, ActionsKeepWhatTheyCapturedWhileTheQueueIsReusedAroundThem) {
  sim::Scheduler clock;
  std::string order;
  clock.Schedule(1000, [&order, last = std::string("last")] { order += last; });
  for (int round = 0; round < 3; ++round) {
    const std::string name(1, char('a' + round));
    clock.Schedule(sim::Nanos(100 * round + 20), [&order, name] { order += name + "2 "; });
    clock.Schedule(sim::Nanos(100 * round + 10), [&, name] {
      order += name + "1 ";
      clock.Schedule(clock.Now(), [&order, name] { order += name + "-now "; });
    });
  }
  clock.MoveTo(250);
  clock.RunDue();
  EXPECT_EQ(order, "a1 a2 b1 b2 c1 c2 a-now b-now c-now ")
      << "events queued for now follow the due ones";
  clock.Schedule(500, [&order] { order += "later "; });
  clock.MoveTo(1000);
  clock.RunDue();
  EXPECT_EQ(order, "a1 a2 b1 b2 c1 c2 a-now b-now c-now later last");
  EXPECT_EQ(clock.NextEventTime(), sim::kNever);
}

}  // namespace
