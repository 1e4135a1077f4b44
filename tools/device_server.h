// The device server: the project's device doubles on TCP ports, so that an emulated PC's serial
// ports reach them through its null-modem connections.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "pc/sim/machine.h"
#include "tools/guest_port.h"
#include "tools/serial_bindings.h"

namespace zordev {

// One served line: the device (as zorpc names it) and where its connection comes from.
struct ServedLine {
  zorpc::LineBinding device;  // kNone: the line is not served
  Endpoint endpoint;
};

using ServedLines = std::array<ServedLine, 4>;  // the guest's COM1 to COM4

struct ServerOptions {
  ServedLines lines;
  Framing framing = Framing::kTransparent;
};

// The doubles hang on the UARTs of a simulated machine whose clock follows the wall clock; the
// machine runs no program, its UARTs only stand in for the guest's.
class DeviceServer {
 public:
  // Throws std::runtime_error when a port cannot be listened on.
  explicit DeviceServer(const ServerOptions& options);
  DeviceServer(const DeviceServer&) = delete;
  DeviceServer& operator=(const DeviceServer&) = delete;

  // Exchanges what waits on every connection and lets the devices' time catch up with the wall
  // clock. Called every millisecond or so.
  void Step();

  const zorpc::SerialBindings& Devices() const { return *devices_; }
  // The port of COM`port` (1 to 4), nullptr when that line is not served.
  const GuestPort* Port(int port) const { return ports_.at(size_t(port - 1)).get(); }
  std::vector<int> ServedPorts() const;
  // "COM1 fe-lcd:20x4 listening on 127.0.0.1:5000", and ", connected" while a peer is there.
  std::string Describe(int port) const;

 private:
  using Clock = std::chrono::steady_clock;

  // Declared in the order of need: the ports go before the devices, the devices before the
  // machine.
  ServerOptions options_;
  sim::Machine machine_;
  std::unique_ptr<zorpc::SerialBindings> devices_;
  std::array<std::unique_ptr<GuestPort>, 4> ports_;
  Clock::time_point wallStart_;
  sim::Nanos virtualStart_ = 0;
};

// The line speed the guest's port stands at for a device: the gamepad adapter understands only
// its own 9600 baud; the others take the fastest, so they never hold the guest back.
uint32_t RelayBaud(zorpc::LineDevice device);

}  // namespace zordev
