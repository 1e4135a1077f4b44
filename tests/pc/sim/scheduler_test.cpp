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

}  // namespace
