// The 8259 pair on its own: priorities, the cascade through IRQ 2, end of interrupt, OCW3 reads,
// masks, and the spurious IRQ 7 of a request withdrawn before the acknowledge.
#include "pc/sim/pic8259.h"

#include <gtest/gtest.h>

#include "pc/pic_regs.h"

namespace {

class PicTest : public ::testing::Test {
 protected:
  // Opens all lines of both chips, so that each test sets only the masks it is about.
  void SetUp() override {
    pic.Out(kPicMasterMask, 0x00);
    pic.Out(kPicSlaveMask, 0x00);
  }
  // Raises and keeps the line of `irq` up, as a device does until it is served.
  void Request(uint8_t irq) { pic.SetIrqLine(irq, true); }
  uint8_t ReadCommand(bool slave, uint8_t ocw3) {
    // The choice and the read use the same port: the write picks a register and the read that
    // follows returns it. The choice stays in force after the call.
    const uint16_t port = slave ? kPicSlaveCommand : kPicMasterCommand;
    pic.Out(port, ocw3);
    return pic.In(port);
  }

  sim::Pic8259Pair pic;
};

TEST_F(PicTest, SlaveRequestsComeThroughIrq2AndNeedAnEndOfInterruptOnBothChips) {
  Request(12);
  ASSERT_TRUE(pic.HasDeliverable());
  EXPECT_EQ(pic.Acknowledge(), 0x74);
  EXPECT_EQ(pic.InService(true), 0x10);
  EXPECT_EQ(pic.InService(false), 0x04) << "the master has IRQ 2 in service";
  Request(1);
  EXPECT_TRUE(pic.HasDeliverable()) << "IRQ 1 is above IRQ 2";
  EXPECT_EQ(pic.Acknowledge(), 0x09);
  pic.Out(kPicMasterCommand, kPicEndOfInterrupt);  // ends IRQ 1, the highest in service
  Request(3);
  EXPECT_FALSE(pic.HasDeliverable()) << "IRQ 3 waits behind IRQ 2";
  pic.Out(kPicSlaveCommand, kPicEndOfInterrupt);
  EXPECT_FALSE(pic.HasDeliverable()) << "the master still has IRQ 2 in service";
  pic.Out(kPicMasterCommand, kPicEndOfInterrupt);
  ASSERT_TRUE(pic.HasDeliverable());
  EXPECT_EQ(pic.Acknowledge(), 0x0B);
}

TEST_F(PicTest, SpecificEndOfInterruptEndsTheNamedLevelOnly) {
  Request(4);
  EXPECT_EQ(pic.Acknowledge(), 0x0C);
  Request(0);
  EXPECT_EQ(pic.Acknowledge(), 0x08);
  // IRQ 0 interrupted IRQ 4, so both levels are in service: 0x10 | 0x01 = 0x11.
  EXPECT_EQ(pic.InService(false), 0x11);
  // The low three bits name the level. A plain end of interrupt would have ended IRQ 0 here, the
  // highest in service.
  pic.Out(kPicMasterCommand, kPicSpecificEoi | 4);
  EXPECT_EQ(pic.InService(false), 0x01) << "IRQ 0 stays in service";
  pic.Out(kPicMasterCommand, kPicEndOfInterrupt);
  EXPECT_EQ(pic.InService(false), 0x00);
  // Both kinds count, one specific and one plain.
  EXPECT_EQ(pic.EndOfInterruptCount(false), 2u);
}

TEST_F(PicTest, Ocw3ChoosesWhetherTheCommandPortReadsTheRequestsOrTheLevelsInService) {
  pic.Out(kPicMasterMask, 0x20);  // IRQ 5 masked: its request stays in the IRR
  Request(5);
  Request(3);
  EXPECT_EQ(pic.Acknowledge(), 0x0B);
  Request(6);
  // Bits 5 and 6, 0x20 | 0x40. The masked IRQ 5 shows because masking does not clear a request,
  // while IRQ 3 left this register when it was acknowledged, although its line is still up.
  EXPECT_EQ(ReadCommand(false, kPicReadIrr), 0x60);
  EXPECT_EQ(pic.In(kPicMasterCommand), 0x60) << "the choice stays until changed";
  EXPECT_EQ(ReadCommand(false, kPicReadIsr), 0x08);
  EXPECT_EQ(pic.In(kPicMasterMask), 0x20) << "the data port reads the mask";
  // The result is still the level of IRQ 3 in service, bit 3, since that register was chosen last.
  // That it equals the command byte is a coincidence.
  EXPECT_EQ(ReadCommand(false, 0x08), 0x08) << "OCW3 without its read bit changes nothing";
}

TEST_F(PicTest, RequestMaskedWhilePendingWaitsAndComesWhenUnmasked) {
  Request(3);
  ASSERT_TRUE(pic.HasDeliverable());
  // Bit 3 masks IRQ 3 alone, after its request has already raised the output.
  pic.Out(kPicMasterMask, 0x08);
  EXPECT_FALSE(pic.HasDeliverable()) << "the mask takes the INT output down";
  EXPECT_EQ(pic.Requests(false), 0x08) << "the request stays latched";
  pic.Out(kPicMasterMask, 0x00);
  ASSERT_TRUE(pic.HasDeliverable());
  EXPECT_EQ(pic.Acknowledge(), 0x0B);
}

TEST_F(PicTest, RequestWithdrawnBeforeTheAcknowledgeGivesTheSpuriousIrq7) {
  const struct {
    const char* name;
    // IRQ 10 goes through the slave and the master's IRQ 2, so its withdrawal has to be noticed
    // across both chips.
    uint8_t irq;
  } cases[] = {{"master line", 4}, {"slave line", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request(c.irq);
    ASSERT_TRUE(pic.HasDeliverable());
    pic.SetIrqLine(c.irq, false);
    EXPECT_TRUE(pic.HasDeliverable()) << "the INT output stays up";
    // The master answers with its lowest level: 0x08 + 7 = 0x0F. The slave line ends the same way.
    EXPECT_EQ(pic.Acknowledge(), 0x0F);
    // No end of interrupt is due for a spurious IRQ, and the second case relies on that: it starts
    // without one having been written.
    EXPECT_EQ(pic.InService(false), 0x00) << "nothing in service";
    EXPECT_EQ(pic.InService(true), 0x00);
    EXPECT_FALSE(pic.HasDeliverable());
  }
}

}  // namespace
