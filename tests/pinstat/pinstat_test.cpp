// PINSTAT on the simulated PC with the switch box on its serial ports.
#include "pinstat/pinstat.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "devices/switch_box.h"
#include "pc/bios_data.h"
#include "pc/sim/console.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"

namespace {

using dev::SwitchPin;

// Compared byte for byte with everything the program printed, line ends and blanks included.
const std::string kHelpScreen =
    "\r\n"
    "Reads the the status of switches connected to a serial port, then returns a\r\n"
    "  value, as an exit code, that can be checked in a batch file.\r\n"
    "\r\n"
    "   Pin Value Signal\r\n"
    "   --- ----- ------\r\n"
    "    1    8    DCD\r\n"
    "    4   n/a   DTR (common)\r\n"
    "    6    2    DSR\r\n"
    "    8    1    CTS\r\n"
    "    9    4    RI\r\n"
    "\r\n"
    " Usage:\r\n"
    "   PINSTAT port [/E] [/?]\r\n"
    "     port        1-4 for COM1..COM4\r\n"
    "     /E          Display the exit code on the screen.\r\n"
    "     /?          Displays this help screen.\r\n"
    "\r\n";

// Records every access to a range of I/O ports that nothing else answers.
struct PortSpy : sim::PortDevice {
  // Answers 0xFF and notes the port, so a stray read is recorded just as a write is.
  uint8_t In(uint16_t port) override {
    accesses.push_back(port);
    return 0xFF;
  }
  void Out(uint16_t port, uint8_t) override { accesses.push_back(port); }
  std::vector<uint16_t> accesses;
};

// A line that only records the modem control values the UART shows it.
struct ModemControlRecorder : sim::SerialLine {
  void OnByteTransmitted(uint8_t) override {}
  void OnModemControl(uint8_t mcr) override { values.push_back(mcr); }
  std::vector<uint8_t> values;
};

class PinstatRun : public testing::Test {
 protected:
  uint8_t Run(const std::string& commandLine) { return pc.Run<Pinstat>(commandLine); }
  // The transcript grows over all runs on this machine, so a test that runs the program more than
  // once has to clear it in between.
  std::string Output() { return pc.Console().Transcript(); }
  void Close(dev::SwitchBox& box, std::initializer_list<SwitchPin> pins) {
    for (SwitchPin pin : pins) box.SetClosed(pin, true);
  }

  // Leaves `port` with outputs and a pending modem status change that a program touching its
  // modem control or modem status register would change.
  void MarkUntouched(uint8_t port) {
    // RTS and OUT1 without DTR is neither of the values Pinstat itself writes (0x0B, then 0x00),
    // so any write of its own would show.
    pc.OutPort(uint16_t(pc.Uart(port).Base() + kUartMcr), kMcrRts | kMcrOut1);
    // Raising CTS sets its delta bit. When called again on the same port the line is already up
    // and adds no new change, so the bit seen later is still the first one, unread through every
    // run.
    pc.Uart(port).SetModemStatusLines(true, false, false, false);
  }
  void ExpectUntouched(uint8_t port) {
    // Mcr() and Msr() look without a port access; reading MSR through its port would clear the
    // very bit being checked.
    EXPECT_EQ(pc.Uart(port).Mcr(), kMcrRts | kMcrOut1) << "COM" << int(port);
    EXPECT_NE(pc.Uart(port).Msr() & kMsrDeltaCts, 0) << "COM" << int(port) << " status was read";
  }

  sim::Machine pc;
};

TEST_F(PinstatRun, ExitCodeIsTheClosedSwitchesWithTheirPinValues) {
  struct Case {
    std::initializer_list<SwitchPin> closed;
    uint8_t code;
  };
  // The codes are sums of the pin values: DCD 8 and CTS 1 make 9, and all four make 15.
  const Case cases[] = {
      {{}, 0},
      {{SwitchPin::kDcd}, 8},
      {{SwitchPin::kDsr}, 2},
      {{SwitchPin::kCts}, 1},
      {{SwitchPin::kRi}, 4},
      {{SwitchPin::kDcd, SwitchPin::kCts}, 9},
      {{SwitchPin::kDcd, SwitchPin::kDsr, SwitchPin::kCts, SwitchPin::kRi}, 15},
  };
  for (const Case& c : cases) {
    // A new box for each case, so no switch stays closed from the case before.
    dev::SwitchBox box(pc.Uart(2));
    Close(box, c.closed);
    EXPECT_EQ(Run("2"), c.code);
    EXPECT_EQ(Output(), "") << "nothing is shown without /E";
    EXPECT_FALSE(box.DtrOn()) << "DTR is switched off again";
    EXPECT_EQ(pc.Uart(2).Mcr(), 0x00);
  }
}

TEST_F(PinstatRun, PowersTheCommonLineForTheReadingAndThenSwitchesEverythingOff) {
  ModemControlRecorder line;
  pc.Uart(2).Attach(&line);
  line.values.clear();  // what plugging in showed
  Run("2");
  // Exactly two writes: 0x0B (DTR 1, RTS 2, OUT2 8) for the reading, then 0.
  EXPECT_EQ(line.values, (std::vector<uint8_t>{kMcrDtr | kMcrRts | kMcrOut2, 0x00}));
  // The machine belongs to the fixture and outlives `line`, so the UART must let go of it before
  // the test returns.
  pc.Uart(2).Attach(nullptr);
}

TEST_F(PinstatRun, OptionEShowsTheExitCodeBeforeOrAfterThePort) {
  dev::SwitchBox box(pc.Uart(2));
  Close(box, {SwitchPin::kDcd, SwitchPin::kCts});
  for (const char* commandLine : {"2 /E", "/e 2"}) {
    pc.Console().ClearTranscript();
    EXPECT_EQ(Run(commandLine), 9) << commandLine;
    EXPECT_EQ(Output(), "Exit Code: 9\r\n") << commandLine;
  }
  box.SetClosed(SwitchPin::kDcd, false);
  pc.Console().ClearTranscript();
  EXPECT_EQ(Run("2 /E"), 1);
  EXPECT_EQ(Output(), "Exit Code: 1\r\n");
}

TEST_F(PinstatRun, TheLastPortNamedIsRead) {
  dev::SwitchBox com1(pc.Uart(1));
  dev::SwitchBox com4(pc.Uart(4));
  Close(com1, {SwitchPin::kDsr});
  Close(com4, {SwitchPin::kRi});
  // The two boxes give different codes, 2 on COM1 and 4 on COM4, so the result tells which port
  // was read. "x" and "COM2" in the next line are passed over.
  EXPECT_EQ(Run("1 4"), 4);
  EXPECT_EQ(Run("4 x COM2 1"), 2);
}

TEST_F(PinstatRun, HelpWithoutAPortOrWithQuestionMarkTouchesNoPort) {
  // Help wins over a valid port in either order. "COM1" and "12" don't count as ports, and neither
  // does 5, which is out of range.
  for (const char* commandLine : {"", "/?", "/? 1", "1 /?", "5", "COM1", "/E", "/EE 0", "12"}) {
    MarkUntouched(1);
    pc.Console().ClearTranscript();
    EXPECT_EQ(Run(commandLine), 0) << commandLine;
    // The exit code 0 is also that of four open switches, so the screen has to tell the two apart.
    EXPECT_EQ(Output(), kHelpScreen) << commandLine;
    ExpectUntouched(1);
  }
}

TEST_F(PinstatRun, APortTheBiosDoesNotKnowIsReportedAndLeftAlone) {
  PortSpy spy;  // ports 0 to 7 are what a base of 0 would reach
  pc.MapPorts(0x0000, 0x0007, &spy);
  for (uint8_t port = 1; port <= 4; ++port) {
    // The BIOS table holds one word for each port, so COM3's entry lies 4 bytes after COM1's.
    const uint16_t entry = uint16_t(kBdaSerialBase + 2 * (port - 1));
    const uint16_t base = pc.ReadWord(uint32_t(kBiosDataSegment) * 16 + entry);
    // Only the table entry goes; the UART stays at its address, where a program that assumed the
    // usual base would still disturb it.
    pc.WriteWord(uint32_t(kBiosDataSegment) * 16 + entry, 0);
    MarkUntouched(port);
    pc.Console().ClearTranscript();
    const std::string number = std::to_string(port);
    // 255 lies outside the switch codes 0 to 15.
    EXPECT_EQ(Run(number + " /E"), 255) << "COM" << number;
    EXPECT_EQ(Output(), "COM" + number + " is not installed.\r\n");
    ExpectUntouched(port);
    // Put back so that just one port is missing in each round.
    pc.WriteWord(uint32_t(kBiosDataSegment) * 16 + entry, base);
  }
  EXPECT_EQ(spy.accesses, std::vector<uint16_t>{});
}

}  // namespace
