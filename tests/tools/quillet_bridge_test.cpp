// A real serial line for the simulated PC: Quillet's direct path through the host bridge to a
// pseudo-terminal, whose line settings follow what Quillet programs into the UART.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "devices/host_serial.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "quillet/quillet.h"

namespace {

const char* const kZorIni =
    "[LCD]\r\nNAME=Bench LCD\r\nBAUD=2400\r\nLENGTH=7\r\nPARITY=E\r\nSTOP=2\r\nX=20\r\nY=2\r\n"
    "STARTX=1\r\nSTARTY=1\r\nCLRSCR=FE58\r\nHIDECURSOR=FE54\r\nGOTOXY=FE47\r\nXYOFFSET=0\r\n"
    "CUSTCHAR=FE4E\r\nCUSTSTART=0\r\n";

// The master side of a pseudo-terminal pair; the bridge opens the slave.
struct PseudoTerminal {
  PseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
      slavePath = ::ptsname(master);
    }
  }
  ~PseudoTerminal() {
    if (master >= 0) ::close(master);
  }
  // What arrived, read for at most two seconds of wall time or until `count` bytes are there.
  std::string Read(size_t count) {
    std::string bytes;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (bytes.size() < count && std::chrono::steady_clock::now() < until) {
      char buffer[256];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got > 0) bytes.append(buffer, size_t(got));
      if (got <= 0) ::usleep(1000);
    }
    return bytes;
  }
  int master = -1;
  std::string slavePath;
};

TEST(QuilletOverAHostLine, DirectPathSendsExactlyItsBytesAtTheProgrammedSettings) {
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.slavePath.empty()) << "no pseudo-terminal";
  sim::Machine pc;
  pc.Dos().Files().Put("ZOR.INI", kZorIni);
  dev::HostSerialBridge bridge(pc.Uart(1), dev::OpenSerialDevice(terminal.slavePath));
  bridge.PollEvery(pc);
  // A second descriptor on the slave shows the settings the bridge gave it.
  const int slave = ::open(terminal.slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(slave, 0);

  EXPECT_EQ(pc.Run<Quillet>("Hello_there Bye"), 0);
  pc.Advance(100 * sim::kMillisecond);  // the bridge's last polls hand the bytes over

  const std::string expected = std::string("\xFE\x58") + "\xFE\x54" + "\xFE\x47\x01\x01" +
                               "Hello there" + "\xFE\x47\x01\x02" + "Bye";
  EXPECT_EQ(terminal.Read(expected.size()), expected);
  termios settings{};
  ASSERT_EQ(::tcgetattr(slave, &settings), 0);
  EXPECT_EQ(::cfgetospeed(&settings), speed_t(B2400));
  EXPECT_NE(settings.c_cflag & CSTOPB, 0u) << "two stop bits";
  ::close(slave);
}

}  // namespace
