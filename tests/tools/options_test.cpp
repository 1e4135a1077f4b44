// The runner's options: what they set, and the one line that says what is wrong with a bad one.
#include "tools/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using zorpc::LineDevice;

// An empty argument list leaves the defaults as they are, so this test fixes what a user gets who
// types no options. lines[0] is COM1, so port N is found at index N-1.
TEST(RunnerOptions, DefaultsAreTheSystemsWiringAndTheCurrentFolder) {
  const zorpc::RunnerOptions options = zorpc::ParseOptions({});
  // The default folder carries a closing slash, which lexically_normal does not add to the current
  // path by itself.
  EXPECT_EQ(options.driveC, std::filesystem::current_path().lexically_normal().string() + "/");
  EXPECT_EQ(options.lines[0].device, LineDevice::kFeLcd);
  EXPECT_EQ(options.lines[1].device, LineDevice::kGamepad);
  EXPECT_EQ(options.lines[2].device, LineDevice::kNone);
  EXPECT_FALSE(options.script.has_value());
}

// The list mixes "--name=value" with "--name value" on purpose. In the second form the value is
// the next argument, so a parser that takes too few or too many arguments shifts what follows.
TEST(RunnerOptions, BothFormsOfAValueAreRead) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  const zorpc::RunnerOptions options = zorpc::ParseOptions(
      {"--com1=none", "--com3", "switch-box", "-C", folder, "--script=-", "--stall-limit", "500ms",
       "--com4", "fe-lcd:16x2", "--com2-uart", "8250", "--com3-base=0", "--com4-base", "3e8"});
  EXPECT_EQ(options.lines[0].device, LineDevice::kNone);
  EXPECT_EQ(options.lines[2].device, LineDevice::kSwitchBox);
  EXPECT_EQ(options.lines[3].width, 16);
  // A folder given by name is compared in its normal form, with no slash added as for the default.
  EXPECT_EQ(options.driveC, std::filesystem::path(folder).lexically_normal().string());
  EXPECT_EQ(options.script, "-");
  EXPECT_EQ(options.stallLimit, 500 * sim::kMillisecond);
  EXPECT_EQ(options.uartKinds[1], sim::UartKind::k8250);
  EXPECT_EQ(options.uartKinds[0], sim::UartKind::k16550);
  // A base of 0 is a value that was given and means none, while a port without the option, such as
  // COM1 below, holds no value at all. Digits are hexadecimal, so 3e8 becomes 0x3E8.
  EXPECT_EQ(options.biosPortBases[2], uint16_t(0));
  EXPECT_EQ(options.biosPortBases[3], uint16_t(0x3E8));
  EXPECT_FALSE(options.biosPortBases[0].has_value());
}

// Skipping polling turns stays on except where an unpaced script talks to a device outside.
TEST(RunnerOptions, PollingIsFastForwardedUnlessAScriptTalksToTheOutside) {
  struct Case {
    std::vector<std::string> arguments;
    bool fastForward;
  };
  // A script alone or an outside device alone keeps fast-forwarding on; the last three rows have
  // both and turn it off.
  const Case cases[] = {
      {{}, true},
      {{"--script=-"}, true},
      {{"--com3", "tcp:4000"}, true},
      {{"--script=-", "--com3", "tcp:4000"}, false},
      {{"--script=-", "--com1", "listen:0"}, false},
      {{"--script=-", "--com2", "host:/dev/ttyS0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const zorpc::RunnerOptions options = zorpc::ParseOptions(c.arguments);
    EXPECT_EQ(zorpc::MachineOptionsOf(options).fastForwardPolling, c.fastForward);
  }
}

// Each row must throw a UsageError whose whole text matches, so a changed word in a message fails
// here too.
TEST(RunnerOptions, BadOptionsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // The base 10000 is hexadecimal, 65536, one more than 16 bits hold. The short option -C is
  // reported under its long name, --drive-c.
  const Case cases[] = {
      {{"--turbo"}, "unknown option '--turbo'"},
      {{"--com5", "gamepad"}, "unknown option '--com5'"},
      {{"--com2"}, "--com2 needs a value"},
      {{"--com2", "joystick"},
       "--com2: 'joystick' is no serial device; use none, fe-lcd[:WxH], address-lcd[:WxH], "
       "gamepad, switch-box, host:PATH, tcp:PORT or listen:PORT"},
      {{"--stall-limit", "10"}, "--stall-limit: '10' is no time such as 30s or 500ms"},
      {{"--stall-limit=0s"}, "--stall-limit: '0s' is no time such as 30s or 500ms"},
      // 18446744074 s is just over what 64 bits of nanoseconds hold: no wrap-around.
      {{"--stall-limit", "18446744074s"},
       "--stall-limit: '18446744074s' is too long a time; the longest is 1000000s"},
      {{"--stall-limit", "1000001s"},
       "--stall-limit: '1000001s' is too long a time; the longest is 1000000s"},
      {{"--com2-uart", "16450"}, "--com2-uart: '16450' is no UART; use 8250 or 16550A"},
      {{"--com5-uart", "8250"}, "unknown option '--com5-uart'"},
      {{"--com1-base", "COM1"},
       "--com1-base: 'COM1' is no I/O base; give it in hexadecimal, such as 3F8, or 0 for none"},
      {{"--com1-base", "10000"},
       "--com1-base: '10000' is no I/O base; give it in hexadecimal, such as 3F8, or 0 for none"},
      {{"-C", "/no/such/folder"}, "--drive-c: '/no/such/folder' is no folder"},
      {{"--keys=yes"}, "--keys takes no value"},
  };
  for (const Case& c : cases) {
    try {
      zorpc::ParseOptions(c.arguments);
      // Reached when ParseOptions returns normally. ADD_FAILURE lets the loop go on to the
      // remaining rows.
      ADD_FAILURE() << "no error for " << c.arguments[0];
    } catch (const zorpc::UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

}  // namespace
