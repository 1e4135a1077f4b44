// The table of program runs: the run stack, the look-ups, the reset.
#include "pc/sim/process_table.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a run without entering it in the table; Begin does that and takes over ownership. The id
// is drawn here, so ids follow the order of these calls.
std::unique_ptr<sim::Process> NewRun(sim::ProcessTable& table, const char* name, uint16_t psp) {
  auto process = std::make_unique<sim::Process>();
  process->id = table.NewId();
  process->name = name;
  process->psp = psp;
  // 0x100 paragraphs of 16 bytes are 4096 bytes, so a PSP of 0x1000 covers the linear addresses
  // 0x10000 to 0x10FFF.
  process->paragraphs = 0x100;
  return process;
}

TEST(ProcessTable, RunsStackUpAndAreFoundWhileAlive) {
  sim::ProcessTable table;
  EXPECT_EQ(table.Current(), nullptr);
  // The reference stays usable after End, because the table keeps ended runs until it is reset.
  sim::Process& tsr = table.Begin(NewRun(table, "Tsr", 0x1000));
  sim::Process& player = table.Begin(NewRun(table, "Player", 0x2000));
  EXPECT_EQ(tsr.id, 1);
  EXPECT_EQ(player.id, 2);
  EXPECT_EQ(table.Current(), &player);
  table.End(player);
  EXPECT_EQ(table.Current(), &tsr);
  // The caller decides what becomes of a run: End only takes it off the stack, while alive and
  // resident are set from outside.
  player.alive = false;
  tsr.resident = true;
  table.End(tsr);
  EXPECT_FALSE(table.Running());

  EXPECT_EQ(table.FindByPsp(0x1000), &tsr);
  EXPECT_EQ(table.FindByPsp(0x2000), nullptr) << "ended";
  EXPECT_EQ(table.FindById(2), &player) << "by id also when ended";
  EXPECT_EQ(table.FindByAddress(0x10000), &tsr);
  EXPECT_EQ(table.FindByAddress(0x10FFF), &tsr);
  EXPECT_EQ(table.FindByAddress(0x11000), nullptr) << "past its block";
  EXPECT_EQ(table.FindResident("Tsr"), &tsr);
  EXPECT_EQ(table.FindResident("Player"), nullptr);
}

TEST(ProcessTable, ResetDestroysTheLivingInstancesAndStartsIdsAgain) {
  sim::ProcessTable table;
  int destroyed = 0;
  sim::Process& living = table.Begin(NewRun(table, "A", 0x1000));
  living.destroy = [&destroyed] { ++destroyed; };
  table.End(living);
  sim::Process& ended = table.Begin(NewRun(table, "B", 0x2000));
  // This run has no destroy function set, so the reset has to pass over it.
  table.End(ended);
  table.Reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(table.FindByPsp(0x1000), nullptr);
  EXPECT_EQ(table.NewId(), 1);
}

}  // namespace
