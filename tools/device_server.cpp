// The device server: the doubles, their guest ports and the clock.
#include "tools/device_server.h"

#include "pc/uart_regs.h"

namespace zordev {

namespace {

// Joins each served device double to a TCP endpoint through a UART of the simulated machine. The
// constructor binds the devices first, then opens a GuestPort on the UART of each served line and
// notes where both clocks start. Step pumps the ports and moves the machine on by as much as it
// lags the wall clock. A line bound to kNone keeps a null port, which Step and ServedPorts pass
// over.
constexpr uint32_t kGamepadBaud = 9600;

zorpc::LineBindings DevicesOf(const ServedLines& lines) {
  zorpc::LineBindings bindings;
  for (size_t i = 0; i < lines.size(); ++i) bindings[i] = lines[i].device;
  return bindings;
}

}  // namespace

uint32_t RelayBaud(zorpc::LineDevice device) {
  return device == zorpc::LineDevice::kGamepad ? kGamepadBaud : kUartMaxBaud;
}

DeviceServer::DeviceServer(const ServerOptions& options) : options_(options) {
  devices_ = std::make_unique<zorpc::SerialBindings>(machine_, DevicesOf(options.lines));
  for (int port = 1; port <= 4; ++port) {
    const ServedLine& line = options.lines[size_t(port - 1)];
    if (line.device.device == zorpc::LineDevice::kNone) continue;
    ports_[size_t(port - 1)] =
        std::make_unique<GuestPort>(machine_.Uart(uint8_t(port)), line.endpoint, options.framing,
                                    RelayBaud(line.device.device));
  }
  wallStart_ = Clock::now();
  virtualStart_ = machine_.Now();
}

void DeviceServer::Step() {
  for (const std::unique_ptr<GuestPort>& port : ports_) {
    if (port) port->Pump();
  }
  const auto wallElapsed = sim::Nanos(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wallStart_).count());
  const sim::Nanos virtualElapsed = machine_.Now() - virtualStart_;
  // With 5 ms gone on the wall and 3 ms on the machine, it advances 2 ms. Both are measured from
  // the start, so a late call is made up in full.
  if (wallElapsed > virtualElapsed) machine_.Advance(wallElapsed - virtualElapsed);
}

std::vector<int> DeviceServer::ServedPorts() const {
  std::vector<int> served;
  for (int port = 1; port <= 4; ++port) {
    if (Port(port) != nullptr) served.push_back(port);
  }
  return served;
}

// Takes only ports that ServedPorts lists, since the GuestPort is dereferenced at once.
std::string DeviceServer::Describe(int port) const {
  const GuestPort& guest = *Port(port);
  return "COM" + std::to_string(port) + " " +
         zorpc::BindingText(options_.lines[size_t(port - 1)].device) + " " + guest.EndpointText() +
         (guest.Connected() ? ", connected" : "");
}

}  // namespace zordev
