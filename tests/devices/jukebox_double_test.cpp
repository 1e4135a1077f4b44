// The front-end program with a resident ZORTSR: a disc change on the pad moves it to the next disc.
#include "devices/jukebox_double.h"

#include <gtest/gtest.h>

#include "devices/gamepad_adapter.h"
#include "devices/lcd_double.h"
#include "pc/sim/dos.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "tests/zortsr/display_path.h"
#include "zortsr/zortsr.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

// Runs the resident program once with its INI and demo discs in place, then runs the front end on
// the same machine and plays a timed script against it. The script's lambdas sample row 1 of the
// LCD, press and release pad buttons and finally type Esc. They must be scheduled before Main is
// called, because that call returns only when the front end ends or the machine stops running it.
TEST(JukeboxDouble, NextDiscOnThePadPlaysTheNextDiscAndEscAtTheMenuLeaves) {
  sim::Machine pc;
  const std::string lines[4] = {"B", "A", "TNN", "TSB"};
  pc.Dos().Files().Put("ZOR.INI", test::ZorIni(20, 4, lines, true));
  dev::PutDemoFiles(pc.Dos().Files(), dev::DemoDiscs());
  dev::FeLcd lcd(20, 4);
  dev::GamepadAdapter pad(pc.Uart(2));
  pc.Uart(1).Attach(&lcd);
  pc.Uart(2).Attach(&pad);
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);

  std::vector<dev::PlayerProgram::Received> keys;
  dev::JukeboxDouble& frontEnd = pc.Begin<dev::JukeboxDouble>("");
  frontEnd.discs = dev::DemoDiscs();
  frontEnd.keyLog = &keys;
  // Times count from here, after the resident program's own run, so the script keeps its spacing
  // however long that run took.
  const sim::Nanos start = pc.Now();
  std::string first, second;
  pc.Schedule(start + kSecond, [&] { first = lcd.RenderRow(1); });
  pc.Schedule(start + 1500 * kMillisecond, [&] { pad.Press(dev::PadButton::kNextDisc); });
  pc.Schedule(start + 1800 * kMillisecond, [&] { pad.Release(dev::PadButton::kNextDisc); });
  pc.Schedule(start + 3 * kSecond, [&] { second = lcd.RenderRow(1); });
  pc.Schedule(start + 3500 * kMillisecond, [&] { pad.Press(dev::PadButton::kStop); });
  pc.Schedule(start + 3800 * kMillisecond, [&] { pad.Release(dev::PadButton::kStop); });
  pc.Schedule(start + 4500 * kMillisecond, [&] { pc.Keyboard().Type(0x011B); });
  pc.Call([&] { frontEnd.Main(); });

  EXPECT_FALSE(pc.Running()) << "Esc at the menu ends the front end";
  EXPECT_EQ(first, "Mountain Echo       ");
  EXPECT_EQ(second, "The Lanterns        ");
  // The Esc typed at 4.5 seconds reaches the menu, not a player, so it adds no third entry.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].key, 0x011B) << "the player is asked to quit for the disc change";
  EXPECT_EQ(keys[1].key, 0x011B) << "and for Stop";
}

}  // namespace
