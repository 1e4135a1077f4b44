// Serial line bindings: the option values, and the devices they put on the PC's lines.
#include "tools/serial_bindings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "pc/sim/dos.h"
#include "tools/prompt.h"
#include "tools/script.h"

namespace {

using zorpc::LineDevice;

// Each value is parsed and written back, so the binding has to keep the size, path or port as well
// as the device. A plain "fe-lcd" comes back as "fe-lcd:20x4", because the canonical text spells
// out the default size.
TEST(LineBindings, OptionValuesNameTheDevice) {
  struct Case {
    const char* text;
    LineDevice device;
    const char* canonical;  // as BindingText gives it back
  };
  const Case cases[] = {
      {"none", LineDevice::kNone, "none"},
      {"fe-lcd", LineDevice::kFeLcd, "fe-lcd:20x4"},
      {"fe-lcd:16x2", LineDevice::kFeLcd, "fe-lcd:16x2"},
      {"address-lcd:40x4", LineDevice::kAddressLcd, "address-lcd:40x4"},
      {"gamepad", LineDevice::kGamepad, "gamepad"},
      {"switch-box", LineDevice::kSwitchBox, "switch-box"},
      {"host:/dev/ttyUSB0", LineDevice::kHostDevice, "host:/dev/ttyUSB0"},
      {"tcp:5555", LineDevice::kTcp, "tcp:5555"},
      {"listen:0", LineDevice::kTcpListen, "listen:0"},
      {"listen:6000", LineDevice::kTcpListen, "listen:6000"},
  };
  for (const Case& c : cases) {
    const zorpc::LineBinding binding = zorpc::ParseLineBinding(c.text);
    EXPECT_EQ(binding.device, c.device) << c.text;
    EXPECT_EQ(zorpc::BindingText(binding), c.canonical);
  }
}

// The whole message is compared. An unknown name, an argument where none belongs or an empty path
// gets the list of choices, while a bad size or port gets a message quoting just the faulty part.
// In "fe-lcd:20x4x" the 20 passes as columns and the rest, "4x", is refused as rows. Port 0 is
// valid for listen but not for tcp.
TEST(LineBindings, BadValuesSayWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"lcd",
       "'lcd' is no serial device; use none, fe-lcd[:WxH], address-lcd[:WxH], gamepad, "
       "switch-box, host:PATH, tcp:PORT or listen:PORT"},
      {"gamepad:2",
       "'gamepad:2' is no serial device; use none, fe-lcd[:WxH], address-lcd[:WxH], "
       "gamepad, switch-box, host:PATH, tcp:PORT or listen:PORT"},
      {"host:",
       "'host:' is no serial device; use none, fe-lcd[:WxH], address-lcd[:WxH], "
       "gamepad, switch-box, host:PATH, tcp:PORT or listen:PORT"},
      {"fe-lcd:20", "an LCD size is columns x rows, such as 20x4, not '20'"},
      {"fe-lcd:0x4", "the LCD's columns must be a number from 1 to 80, not '0'"},
      {"fe-lcd:20x4x", "the LCD's rows must be a number from 1 to 80, not '4x'"},
      {"tcp:70000", "the TCP port must be a number from 1 to 65535, not '70000'"},
      {"tcp:", "the TCP port must be a number from 1 to 65535, not ''"},
      {"listen:65536", "the TCP port to listen on must be a number from 0 to 65535, not '65536'"},
  };
  for (const Case& c : cases) {
    try {
      zorpc::ParseLineBinding(c.text);
      // Reached when the parser accepts the value; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const std::invalid_argument& error) {
      // The std::string makes this a comparison of text; two char pointers would be compared by
      // address.
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

TEST(LineBindings, EachPortGetsItsDevice) {
  sim::Machine pc;
  // Entry 0 is port 1, so the four entries go to ports 1 to 4, and the empty third one leaves port
  // 3 without a device.
  zorpc::LineBindings bindings{zorpc::ParseLineBinding("address-lcd:16x2"),
                               zorpc::BoundTo(LineDevice::kSwitchBox),
                               {},
                               zorpc::BoundTo(LineDevice::kGamepad)};
  zorpc::SerialBindings lines(pc, bindings);
  // An ASSERT, since the next line dereferences the pointer.
  ASSERT_NE(lines.Lcd(1), nullptr);
  EXPECT_EQ(lines.Lcd(1)->Width(), 16);
  // Each UART sends to its line's traffic log, which passes everything on to the device.
  for (int port = 1; port <= 4; ++port)
    EXPECT_EQ(pc.Uart(uint8_t(port)).Attached(), &lines.Traffic(port));
  EXPECT_EQ(lines.Traffic(1).Device(), lines.Lcd(1));
  EXPECT_NE(lines.Switches(2), nullptr);
  EXPECT_EQ(lines.Traffic(2).Device(), lines.Switches(2));
  // An unbound port still has its traffic log, as the loop above checks, but there is no device
  // behind it.
  EXPECT_EQ(lines.Traffic(3).Device(), nullptr);
  EXPECT_EQ(lines.Traffic(4).Device(), lines.Gamepad(4));
  // The port lists come from the bindings alone, without the running lines, and count ports from
  // 1.
  EXPECT_EQ(zorpc::LcdPorts(bindings), std::vector<int>{1});
  EXPECT_EQ(zorpc::SwitchBoxPorts(bindings), std::vector<int>{2});
  EXPECT_EQ(zorpc::GamepadPorts(bindings), std::vector<int>{4});
}

// A pseudo-terminal whose far end the test holds: PADCHECK's start command for the gamepad
// adapter goes out through the host bridge on COM2.
TEST(LineBindings, AHostDeviceCarriesWhatTheUartSends) {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The slave side can be opened only after both grantpt and unlockpt have succeeded on the
  // master.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Copied into a string because ptsname returns a static buffer that a later call may overwrite.
  const std::string slave = ptsname(master);
  {
    sim::MachineOptions options;
    // The machine and the script runner get the same limit; the script's wait of one second stays
    // below it.
    options.stallLimit = 2 * sim::kSecond;
    sim::Machine pc(options);
    zorpc::LineBindings bindings{};
    // Index 1 is COM2.
    bindings[1] = zorpc::ParseLineBinding("host:" + slave);
    zorpc::SerialBindings lines(pc, bindings);
    zorpc::Prompt prompt(pc);
    std::istringstream script("start PADCHECK\nwait 1s\ntype Esc\nend\n");
    std::ostringstream out;
    zorpc::ScriptRunner(pc, lines, prompt, out, options.stallLimit)
        .Run(zorpc::ParseScript(script, bindings));
    EXPECT_EQ(out.str(), "[PADCHECK ended with exit code 0]\n");
  }
  // The terminal layer hands the bytes on to the master side in its own time, and may do so in
  // pieces: read until the command is complete or nothing more comes within a second.
  const std::string expected = "HEX ON\r";
  std::string received;
  pollfd master_ready{master, POLLIN, 0};
  // A timeout (0) or an error (-1) from poll also ends the loop, so a missing command fails the
  // comparison below instead of hanging the test.
  while (received.size() < expected.size() && poll(&master_ready, 1, 1000) > 0) {
    char chunk[64];
    const ssize_t count = read(master, chunk, sizeof chunk);
    if (count <= 0) break;
    // The chunk has no terminating zero, so the count sets its length.
    received.append(chunk, size_t(count));
  }
  close(master);
  EXPECT_EQ(received, expected);
}

}  // namespace
