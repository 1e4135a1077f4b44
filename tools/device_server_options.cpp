// The device server's options: the served lines, the framing, the script.
#include "tools/device_server_options.h"

#include <charconv>
#include <stdexcept>

#include "tools/argument_reader.h"
#include "tools/script.h"

namespace zordev {

namespace {

using zorpc::LineDevice;
using zorpc::UsageError;

// Turns the arguments into DeviceServerOptions in one pass. Each --comN value goes to
// ParseServedLine, which splits it into device and endpoint and has ParsePort check the number.
// These two throw std::invalid_argument without knowing the option; ParseServerOptions puts its
// name in front and throws a UsageError instead.
uint16_t ParsePort(const std::string& text, int lowest) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the test of `end` refuses "80x". The
  // range is checked while the value is still an int: 70000 would otherwise wrap in the cast to 16
  // bits.
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > 65535) {
    throw std::invalid_argument("the TCP port must be a number from " + std::to_string(lowest) +
                                " to 65535, not '" + text + "'");
  }
  return uint16_t(value);
}

// Also keeps out kNone, which the server's constructor would pass over without a word.
bool IsDeviceDouble(LineDevice device) {
  return device == LineDevice::kFeLcd || device == LineDevice::kAddressLcd ||
         device == LineDevice::kGamepad || device == LineDevice::kSwitchBox;
}

}  // namespace

ServedLine ParseServedLine(const std::string& text) {
  // The last '@' counts, as a port never contains one: "a@b@5000" splits into "a@b" and "5000".
  const size_t at = text.rfind('@');
  if (at == std::string::npos) {
    throw std::invalid_argument("'" + text + "' says no port; use DEV@PORT or DEV@connect:PORT");
  }
  ServedLine line;
  line.device = zorpc::ParseLineBinding(text.substr(0, at));
  if (!IsDeviceDouble(line.device.device)) {
    throw std::invalid_argument("'" + text.substr(0, at) +
                                "' is no device to serve; use fe-lcd[:WxH], address-lcd[:WxH], "
                                "gamepad or switch-box");
  }
  const std::string endpoint = text.substr(at + 1);
  const std::string connect = "connect:";
  // rfind from position 0 can match only at the start, so this is a prefix test.
  if (endpoint.rfind(connect, 0) == 0) {
    // Connecting needs a definite port, so 0 is refused here, though listening accepts it.
    line.endpoint = {Endpoint::kConnect, ParsePort(endpoint.substr(connect.size()), 1)};
  } else {
    line.endpoint = {Endpoint::kListen, ParsePort(endpoint, 0)};
  }
  return line;
}

DeviceServerOptions ParseServerOptions(const std::vector<std::string>& arguments) {
  DeviceServerOptions options;
  zorpc::ArgumentReader reader(arguments);
  std::string name;
  bool anyLine = false;
  while (reader.Next(name)) {
    // The size test comes first so that name[5] exists and nothing follows it: "--com3" fills
    // lines[2], while "--com5" and "--com12" end as unknown options.
    if (name.size() == 6 && name.rfind("--com", 0) == 0 && name[5] >= '1' && name[5] <= '4') {
      try {
        options.server.lines[size_t(name[5] - '1')] = ParseServedLine(reader.Value(name));
      } catch (const std::invalid_argument& error) {
        throw UsageError(name + ": " + error.what());
      }
      anyLine = true;
    } else if (name == "--modem-lines") {
      reader.NoValue(name);
      options.server.framing = Framing::kModemLines;
    } else if (name == "--script") {
      options.script = reader.Value(name);
    } else if (name == "--await-limit") {
      const std::string value = reader.Value(name);
      const auto limit = zorpc::ParseDuration(value);
      // A limit of zero is refused along with text that is no duration.
      if (!limit || *limit == 0) {
        throw UsageError(name + ": '" + value + "' is no time such as 30s or 500ms");
      }
      options.awaitLimit = *limit;
    } else if (name == "--help" || name == "-h") {
      reader.NoValue(name);
      options.showHelp = true;
    } else {
      throw UsageError("unknown option '" + name + "'");
    }
  }
  // Checked after the loop because --comN and --help may stand anywhere among the arguments.
  if (!anyLine && !options.showHelp) throw UsageError("no line to serve; give --com1 .. --com4");
  return options;
}

// The 30s in this text repeats the default of awaitLimit in DeviceServerOptions; change both
// together.
std::string ServerUsageText() {
  return R"(Usage: zordev [options] --comN DEV@PORT...
Serves the device doubles on TCP ports for an emulated PC's null-modem serial ports.

  --com1 .. --com4 DEV@PORT   the device on the guest's COMn, listened for on 127.0.0.1:PORT
                                (the emulator connects; PORT 0 picks a free port, shown at
                                the start); DEV@connect:PORT connects to the emulator
                                listening on PORT instead. DEV: fe-lcd[:WxH],
                                address-lcd[:WxH] (20x4 when not given), gamepad, switch-box
  --modem-lines               the connections carry DTR, RTS, CTS and DSR as FFh escapes
                                (the emulator's nullmodem without transparent:1); default:
                                data bytes only
  --script FILE               no terminal: the commands of FILE ('-': standard input)
  --await-limit TIME          the longest an 'await' of a script waits (default 30s)
  -h, --help                  this text

On a terminal it shows the first LCD and gamepad live: Alt+1 .. Alt+0 press or release the
buttons, Alt+i/j/k/l move the stick, Alt+r releases everything, Alt+x leaves.
)";
}

}  // namespace zordev
