// Opening the gamepad adapter's line: the settings, the start command and its pacing, and the
// input thrown away before the first packet.
#include "common/gamepad_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/sim/bios.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"

namespace {

constexpr sim::Nanos kTick = 54925400;  // one timer tick, 54.9254 ms

struct Host {
  UartDriver uart;
};

// The adapter's side of the line: records each byte with the time it arrived, and answers the
// first with a few bytes of its own, which the opening must not leave to be read.
struct Adapter : sim::SerialLine {
  explicit Adapter(sim::Machine& pc) : pc(pc) {}
  void OnByteTransmitted(uint8_t byte) override {
    if (bytes.empty()) {
      static constexpr uint8_t kChatter[] = {'O', 'K', '\r', '\n'};
      pc.Uart(kGamepadPort).SendToUart(kChatter, sizeof kChatter);
    }
    bytes += char(byte);
    times.push_back(pc.Now());
  }
  sim::Machine& pc;
  std::string bytes;
  std::vector<sim::Nanos> times;
};

struct Case {
  const char* name;
  const GamepadStartCommand& command;
  std::string wire;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

class GamepadLineOpening : public testing::TestWithParam<Case> {};

TEST_P(GamepadLineOpening, SetsTheLineSendsTheCommandPacedAndDropsTheAnswer) {
  const Case& c = GetParam();
  sim::Machine pc;
  Adapter adapter(pc);
  pc.Uart(kGamepadPort).Attach(&adapter);
  Host& host = pc.Begin<Host>("");
  host.uart.UartInitialise();

  OpenGamepadLine(host.uart, c.command);

  const sim::Uart& chip = pc.Uart(kGamepadPort);
  EXPECT_EQ(chip.Baud(), 9600u);
  EXPECT_EQ(chip.Lcr(), 0x03) << "8 data bits, no parity, 1 stop bit";
  EXPECT_EQ(chip.Mcr(), kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_TRUE(chip.FifoEnabled());
  EXPECT_EQ(chip.Fcr() & kFcrTriggerMask, kFcrTrigger14);
  EXPECT_EQ(host.uart.PortState(kGamepadPort).active, 1);

  pc.Advance(kTick);  // until the adapter has the last byte
  EXPECT_EQ(adapter.bytes, c.wire);
  const uint8_t ticks = c.command.ticksAfterEachByte;
  for (size_t i = 1; i < adapter.times.size(); ++i) {
    const sim::Nanos gap = adapter.times[i] - adapter.times[i - 1];
    SCOPED_TRACE(testing::Message() << "after byte " << i);
    if (ticks == 0) {
      EXPECT_LE(gap, 2 * chip.CharacterTime()) << "back to back";
    } else {
      EXPECT_GT(gap, (ticks - 1) * kTick);
      EXPECT_LE(gap, ticks * kTick + 2 * chip.CharacterTime());
    }
  }
  if (ticks != 0) {
    uint8_t byte = 0;
    EXPECT_FALSE(host.uart.UartReadByte(kGamepadPort, byte)) << "the adapter's answer is dropped";
  }
  pc.End();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, GamepadLineOpening,
    testing::Values(Case{"HexOnPaced", kHexOnPaced, "HEX ON\r"},
                    Case{"HexOnBetweenReturnsPaced", kHexOnBetweenReturnsPaced, "\rHEX ON\r"},
                    Case{"HexOnUnpaced", kHexOnUnpaced, "HEX ON\r"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(GamepadLine, WaitTicksCountsChangesOfTheTickCount) {
  sim::Machine pc;
  pc.Begin<Host>("");
  for (uint16_t ticks : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << ticks << " ticks");
    const uint32_t before = pc.Bios().Ticks();
    const sim::Nanos started = pc.Now();
    WaitTicks(ticks);
    EXPECT_EQ(pc.Bios().Ticks() - before, ticks);
    EXPECT_GE(pc.Now() - started + kTick, ticks * kTick) << "at least ticks - 1 whole periods";
  }
  pc.End();
}

}  // namespace
