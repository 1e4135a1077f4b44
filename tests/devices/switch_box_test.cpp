// The switch box: DTR feeds the modem status inputs through the closed switches.
#include "devices/switch_box.h"

#include <gtest/gtest.h>

#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"

namespace {

using dev::SwitchPin;

// Checks the switch box from the program's side of the port: tests write the modem control
// register, set switches and read the modem status register. A status input reads active only when
// its switch is closed and DTR is on. This mask picks out the four input levels, leaving aside the
// change bits that share the register.
constexpr uint8_t kMsrInputs = kMsrCts | kMsrDsr | kMsrRi | kMsrDcd;

// Member order matters: the port reference comes from the machine and the box plugs into that
// port, so each needs the one above it built first.
class SwitchBoxOnCom2 : public testing::Test {
 protected:
  void SetModemControl(uint8_t mcr) { pc.OutPort(uint16_t(uart.Base() + kUartMcr), mcr); }
  uint8_t ReadModemStatus() { return pc.InPort(uint16_t(uart.Base() + kUartMsr)); }

  sim::Machine pc;
  sim::Uart& uart = pc.Uart(2);
  dev::SwitchBox box{uart};
};

TEST_F(SwitchBoxOnCom2, EachSwitchLeadsDtrToItsOwnInput) {
  const struct {
    SwitchPin pin;
    uint8_t bit;
  } cases[] = {{SwitchPin::kDcd, kMsrDcd},
               {SwitchPin::kDsr, kMsrDsr},
               {SwitchPin::kCts, kMsrCts},
               {SwitchPin::kRi, kMsrRi}};
  SetModemControl(kMcrDtr);
  for (const auto& c : cases) {
    box.SetClosed(c.pin, true);
    EXPECT_EQ(ReadModemStatus() & kMsrInputs, c.bit) << "pin " << int(c.pin);
    EXPECT_TRUE(box.Closed(c.pin));
    // Opening the switch again keeps its bit out of the next case, which expects exactly one input
    // active.
    box.SetClosed(c.pin, false);
    EXPECT_EQ(ReadModemStatus() & kMsrInputs, 0) << "pin " << int(c.pin);
  }
}

TEST_F(SwitchBoxOnCom2, ClosedSwitchesReadActiveOnlyWhileDtrIsOn) {
  box.SetClosed(SwitchPin::kDcd, true);
  box.SetClosed(SwitchPin::kCts, true);
  EXPECT_EQ(ReadModemStatus() & kMsrInputs, 0) << "no power without DTR";
  SetModemControl(kMcrRts | kMcrOut1 | kMcrOut2);
  EXPECT_EQ(ReadModemStatus() & kMsrInputs, 0) << "only DTR powers the common line";
  SetModemControl(kMcrDtr);
  EXPECT_TRUE(box.DtrOn());
  // Reading the status register clears its change bits, so one read is kept and both the levels
  // and the changes are checked from it.
  const uint8_t on = ReadModemStatus();
  EXPECT_EQ(on & kMsrInputs, kMsrDcd | kMsrCts);
  EXPECT_EQ(on & (kMsrDeltaDcd | kMsrDeltaCts), kMsrDeltaDcd | kMsrDeltaCts) << "changes seen";
  SetModemControl(0);
  EXPECT_EQ(ReadModemStatus() & kMsrInputs, 0);
}

TEST_F(SwitchBoxOnCom2, LoopbackHoldsDtrOffTheLine) {
  box.SetClosed(SwitchPin::kDsr, true);
  // In loopback the UART feeds its own control bits back into the status inputs, so the test asks
  // the box about the line instead of reading the status register.
  SetModemControl(kMcrDtr | kMcrLoopback);
  EXPECT_FALSE(box.DtrOn());
  SetModemControl(kMcrDtr);
  EXPECT_TRUE(box.DtrOn());
  EXPECT_EQ(ReadModemStatus() & kMsrInputs, kMsrDsr);
}

TEST(SwitchBox, PluggedIntoAPoweredPortReadsAtOnceAndUnpluggedDrivesNothing) {
  sim::Machine pc;
  // DTR goes on before the box exists, so the box must take up the line's present state when
  // plugged in; waiting for a change would leave RI inactive.
  pc.OutPort(0x3F8 + kUartMcr, kMcrDtr);
  {
    dev::SwitchBox box(pc.Uart(1));
    EXPECT_EQ(pc.Uart(1).Attached(), &box);
    box.SetClosed(SwitchPin::kRi, true);
    EXPECT_EQ(pc.InPort(0x3F8 + kUartMsr) & kMsrInputs, kMsrRi);
  }
  EXPECT_EQ(pc.Uart(1).Attached(), nullptr);
  // DTR is still on here, but the box's destructor has unplugged it, so nothing holds RI active.
  EXPECT_EQ(pc.InPort(0x3F8 + kUartMsr) & kMsrInputs, 0);
}

TEST_F(SwitchBoxOnCom2, APinWithoutASwitchIsRefused) {
  // The cast makes a pin value that belongs to no switch, and it must throw instead of being
  // dropped silently.
  EXPECT_THROW(box.SetClosed(SwitchPin(4), true), std::invalid_argument);
}

}  // namespace
