// ZORTSR with the player and the gamepad, run with the simulated PC's skipping of polling turns
// and without: whatever the skip saves, every byte reaches the LCD at the same virtual time and
// the player reads the same keystrokes at the same times.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "devices/gamepad_adapter.h"
#include "devices/lcd_double.h"
#include "devices/player_program.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "tests/zortsr/display_path.h"
#include "tests/zortsr/sample_disc.h"
#include "zortsr/zortsr.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::Nanos;

// The LCD's line, with the time each byte arrived.
struct TimedLcdLine : sim::SerialLine {
  TimedLcdLine(sim::Machine& pc, dev::FeLcd& lcd) : pc(pc), lcd(lcd) {}
  void OnByteTransmitted(uint8_t byte) override {
    bytes.push_back({pc.Now(), byte});
    lcd.OnByteTransmitted(byte);
  }
  void OnModemControl(uint8_t mcr) override { lcd.OnModemControl(mcr); }
  void OnLineSettings(uint32_t baud, uint8_t lcr) override { lcd.OnLineSettings(baud, lcr); }

  sim::Machine& pc;
  dev::FeLcd& lcd;
  std::vector<std::pair<Nanos, uint8_t>> bytes;
};

struct Outcome {
  std::vector<std::pair<Nanos, uint8_t>> lcdBytes;
  std::vector<std::pair<Nanos, uint16_t>> keys;
  std::string lcdText;
  Nanos end = 0;
};

// Twelve seconds of playback with presses of Next Track, Previous Track, Next Track twice, Stop.
Outcome PlayWithPresses(bool fastForward) {
  sim::MachineOptions options;
  options.fastForwardPolling = fastForward;
  sim::Machine pc(options);
  dev::FeLcd lcd{20, 4};
  TimedLcdLine line(pc, lcd);
  dev::GamepadAdapter pad(pc.Uart(2));
  pc.Dos().Files().Put("ZOR.INI", test::ZorIni(20, 4, test::kSampleLines, true));
  pc.Uart(1).Attach(&line);
  pc.Uart(2).Attach(&pad);
  EXPECT_EQ(pc.Run<Zortsr>(""), 0);
  std::vector<dev::PlayerProgram::Received> received;
  dev::PlayerProgram& player = pc.Begin<dev::PlayerProgram>("");
  player.disc = test::SampleDisc();
  player.keyLog = &received;
  const Nanos start = pc.Now();
  const std::pair<Nanos, dev::PadButton> presses[] = {
      {2 * kSecond + 13 * kMillisecond, dev::PadButton::kNextTrack},
      {4 * kSecond + 31 * kMillisecond, dev::PadButton::kPrevTrack},
      {6 * kSecond + 7 * kMillisecond, dev::PadButton::kNextTrack},
      {7 * kSecond + 45 * kMillisecond, dev::PadButton::kNextTrack},
      {12 * kSecond, dev::PadButton::kStop},
  };
  for (const auto& [at, button] : presses) {
    pc.Schedule(start + at, [&pad, button] { pad.Press(button); });
    pc.Schedule(start + at + 100 * kMillisecond, [&pad, button] { pad.Release(button); });
  }
  pc.Call([&] { player.Main(); });
  EXPECT_FALSE(pc.Running()) << "the player quit on Stop";
  Outcome outcome;
  outcome.lcdBytes = line.bytes;
  for (const auto& key : received) outcome.keys.push_back({key.when, key.key});
  outcome.lcdText = lcd.Render();
  outcome.end = pc.Now();
  return outcome;
}

TEST(ZortsrFastForward, LcdBytesAndKeystrokesComeAtTheSameTimesWithAndWithoutTheSkip) {
  const Outcome turning = PlayWithPresses(false);
  const Outcome skipping = PlayWithPresses(true);
  ASSERT_EQ(turning.keys.size(), 5u) << "each press reached the player";
  EXPECT_EQ(skipping.keys, turning.keys);
  EXPECT_GT(turning.lcdBytes.size(), 1000u);
  EXPECT_EQ(skipping.lcdBytes, turning.lcdBytes);
  EXPECT_EQ(skipping.lcdText, turning.lcdText);
  EXPECT_EQ(skipping.end, turning.end);
}

}  // namespace
