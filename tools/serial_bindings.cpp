// Serial line bindings: parsing a binding and building the device it names on its UART.
#include "tools/serial_bindings.h"

#include <charconv>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "pc/sim/uart.h"

namespace zorpc {

namespace {

// Translates between option text and line bindings, then builds the device each binding names and
// puts it on its UART. Parsing works on text alone and opens nothing; host devices and TCP ports
// are opened in Bind, which the SerialBindings constructor calls for ports 1 to 4. The traffic tap
// of a line is built after Bind, when the line's device is already in place. Ports count from 1 in
// the interface but index the arrays from 0, hence the port - 1 throughout.
constexpr int kLargestLcdSide = 80;

// The end check matters because from_chars stops quietly at the first character it can't use:
// "80a" yields 80 but leaves the "a", so it is refused. Empty text and values too large for an int
// come back as errors, and "-5" parses but fails the range test.
int ParseNumber(std::string_view text, int lowest, int highest, const std::string& what) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest) {
    throw std::invalid_argument(what + " must be a number from " + std::to_string(lowest) + " to " +
                                std::to_string(highest) + ", not '" + std::string(text) + "'");
  }
  return value;
}

void ParseLcdSize(std::string_view size, LineBinding& binding) {
  // Splitting at the first x leaves any later one in the rows: "20x4x2" gives rows "4x2", which
  // ParseNumber refuses, as it does the empty rows of "20x".
  const size_t x = size.find('x');
  if (x == std::string_view::npos) {
    throw std::invalid_argument("an LCD size is columns x rows, such as 20x4, not '" +
                                std::string(size) + "'");
  }
  binding.width = ParseNumber(size.substr(0, x), 1, kLargestLcdSide, "the LCD's columns");
  binding.height = ParseNumber(size.substr(x + 1), 1, kLargestLcdSide, "the LCD's rows");
}

}  // namespace

LineBinding ParseLineBinding(std::string_view text) {
  // Only the first colon separates, so a host path may contain more of them: "host:/dev/a:b" keeps
  // "/dev/a:b". Without a colon, substr(0, npos) makes the whole text the kind.
  const size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const std::string_view argument =
      colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  // Tells "fe-lcd" from "fe-lcd:", which both have an empty argument. The first keeps the default
  // size; the second goes to ParseLcdSize and throws.
  const bool hasArgument = colon != std::string_view::npos;
  LineBinding binding;
  if (kind == "fe-lcd" || kind == "address-lcd") {
    binding.device = kind == "fe-lcd" ? LineDevice::kFeLcd : LineDevice::kAddressLcd;
    if (hasArgument) ParseLcdSize(argument, binding);
  } else if ((kind == "none" || kind == "gamepad" || kind == "switch-box") && !hasArgument) {
    // These kinds take no argument, so "gamepad:" fails the condition and ends in the error below.
    binding.device = kind == "none"      ? LineDevice::kNone
                     : kind == "gamepad" ? LineDevice::kGamepad
                                         : LineDevice::kSwitchBox;
  } else if (kind == "host" && !argument.empty()) {
    binding.device = LineDevice::kHostDevice;
    binding.path = std::string(argument);
  } else if (kind == "tcp" && hasArgument) {
    binding.device = LineDevice::kTcp;
    // The range check comes before the cast, so narrowing to 16 bits can't change the number.
    binding.tcpPort = uint16_t(ParseNumber(argument, 1, 65535, "the TCP port"));
  } else if (kind == "listen" && hasArgument) {
    binding.device = LineDevice::kTcpListen;
    // Unlike for tcp, 0 is accepted; ListeningPort then tells which port the link really has.
    binding.tcpPort = uint16_t(ParseNumber(argument, 0, 65535, "the TCP port to listen on"));
  } else {
    throw std::invalid_argument("'" + std::string(text) +
                                "' is no serial device; use none, fe-lcd[:WxH], "
                                "address-lcd[:WxH], gamepad, switch-box, host:PATH, tcp:PORT "
                                "or listen:PORT");
  }
  return binding;
}

// An LCD's size is written even when it is the default, so "fe-lcd" parsed and written again
// becomes "fe-lcd:20x4".
std::string BindingText(const LineBinding& binding) {
  const std::string size =
      std::string(":").append(std::to_string(binding.width)) + "x" + std::to_string(binding.height);
  switch (binding.device) {
    case LineDevice::kNone:
      return "none";
    case LineDevice::kFeLcd:
      return "fe-lcd" + size;
    case LineDevice::kAddressLcd:
      return "address-lcd" + size;
    case LineDevice::kGamepad:
      return "gamepad";
    case LineDevice::kSwitchBox:
      return "switch-box";
    case LineDevice::kHostDevice:
      return "host:" + binding.path;
    case LineDevice::kTcp:
      return "tcp:" + std::to_string(binding.tcpPort);
    case LineDevice::kTcpListen:
      return "listen:" + std::to_string(binding.tcpPort);
  }
  // Reached only by a value outside the enumeration.
  return "none";
}

namespace {

// Counts upward so that the result is ascending; it is empty when no line matches.
std::vector<int> PortsWhere(const LineBindings& bindings, bool (*has)(LineDevice)) {
  std::vector<int> ports;
  for (int port = 1; port <= 4; ++port) {
    if (has(bindings[size_t(port - 1)].device)) ports.push_back(port);
  }
  return ports;
}

}  // namespace

std::vector<int> LcdPorts(const LineBindings& bindings) {
  return PortsWhere(bindings, HasLcd);
}

std::vector<int> GamepadPorts(const LineBindings& bindings) {
  return PortsWhere(bindings, HasGamepad);
}

std::vector<int> SwitchBoxPorts(const LineBindings& bindings) {
  return PortsWhere(bindings, HasSwitchBox);
}

SerialBindings::SerialBindings(sim::Machine& pc, const LineBindings& bindings)
    : pc_(pc), bindings_(bindings) {
  for (int port = 1; port <= 4; ++port) {
    Bind(port, bindings_[size_t(port - 1)]);
    // Lines without a device get a tap too, because Traffic dereferences the pointer without a
    // test.
    lines_[size_t(port - 1)].traffic = std::make_unique<TrafficTap>(
        pc_, pc_.Uart(uint8_t(port)), bindings_[size_t(port - 1)].device == LineDevice::kGamepad);
  }
}

// Every device goes off its line before any of them is destroyed.
SerialBindings::~SerialBindings() {
  for (int port = 1; port <= 4; ++port) pc_.Uart(uint8_t(port)).Attach(nullptr);
}

// A port outside 1 to 4 throws std::out_of_range from the at() in line(); port 0 wraps to a huge
// index and is caught as well.
uint16_t SerialBindings::ListeningPort(int port) const {
  const dev::ListeningLink* link = line(port).listening;
  return link == nullptr ? 0 : link->Port();
}

// The peer is tested before the deadline, so even with 0 seconds an existing connection counts.
// The wait can overrun by about one 10 ms sleep. A line that does not listen returns false at
// once.
bool SerialBindings::AwaitPeer(int port, double seconds) const {
  dev::ListeningLink* link = line(port).listening;
  if (link == nullptr) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!link->PeerConnected()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void SerialBindings::Bind(int port, const LineBinding& binding) {
  sim::Uart& uart = pc_.Uart(uint8_t(port));
  Line& line = lines_[size_t(port - 1)];
  switch (binding.device) {
    case LineDevice::kNone:
      return;
    case LineDevice::kFeLcd:
      line.lcd = std::make_unique<dev::FeLcd>(binding.width, binding.height);
      // The UART gets a plain pointer while the line keeps ownership, which is why the destructor
      // detaches before the lines are freed.
      uart.Attach(line.lcd.get());
      return;
    case LineDevice::kAddressLcd: {
      dev::AddressLcdOptions options;
      options.width = binding.width;
      options.height = binding.height;
      line.lcd = std::make_unique<dev::AddressLcd>(options);
      uart.Attach(line.lcd.get());
      return;
    }
    case LineDevice::kGamepad:
      line.gamepad = std::make_unique<dev::GamepadAdapter>(uart);
      uart.Attach(line.gamepad.get());
      return;
    case LineDevice::kSwitchBox:
      line.switches = std::make_unique<dev::SwitchBox>(uart);  // attaches itself
      return;
    case LineDevice::kHostDevice:
    case LineDevice::kTcp:
    case LineDevice::kTcpListen: {
      std::unique_ptr<dev::HostLink> link;
      if (binding.device == LineDevice::kTcpListen) {
        auto listening = dev::ListenLoopback(binding.tcpPort);
        // Must be taken before the move empties `listening`. The link itself stays at the same
        // address, now owned by the bridge, so this pointer is good as long as the bridge lives.
        line.listening = listening.get();
        link = std::move(listening);
      } else {
        link = binding.device == LineDevice::kTcp ? dev::ConnectLoopback(binding.tcpPort)
                                                  : dev::OpenSerialDevice(binding.path);
      }
      line.bridge = std::make_unique<dev::HostSerialBridge>(uart, std::move(link));
      line.bridge->PollEvery(pc_);
      return;
    }
  }
}

}  // namespace zorpc
