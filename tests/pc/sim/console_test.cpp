// The console of the simulated PC: standard output in a text window.
#include "pc/sim/console.h"

#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/sim/machine.h"

namespace {

struct Host {
  void Main() {}
};

TEST(SimConsole, WindowWrapsAndClearsInItsAttribute) {
  sim::Machine pc;
  pc.Begin<Host>("");
  PcSetWindow(11, 3, 15, 4);
  PcSetTextAttribute(0x1F);
  PcClearScreen();
  PcWrite(TextView{"abcdefg", 7});
  EXPECT_EQ(pc.Console().RowText(3), "          abcde");
  EXPECT_EQ(pc.Console().RowText(4), "          fg");
  EXPECT_EQ(pc.Console().AttributeAt(15, 4), 0x1F);
  EXPECT_EQ(PcWhereX(), 3);
  EXPECT_EQ(PcWhereY(), 2);
  pc.End();
}

}  // namespace
