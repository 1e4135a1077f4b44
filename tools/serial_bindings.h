// What hangs on each of the PC's four serial lines, as the runner's options bind it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/gamepad_adapter.h"
#include "devices/host_serial.h"
#include "devices/lcd_double.h"
#include "devices/switch_box.h"
#include "pc/sim/machine.h"
#include "tools/traffic_log.h"

namespace zorpc {

enum class LineDevice {
  kNone,
  kFeLcd,
  kAddressLcd,
  kGamepad,
  kSwitchBox,
  kHostDevice,
  kTcp,        // zorpc connects to a TCP port
  kTcpListen,  // zorpc listens on a TCP port for a program to connect
};

// One line's binding as an option gives it:
//   none | fe-lcd[:WxH] | address-lcd[:WxH] | gamepad | switch-box | host:PATH | tcp:PORT |
//   listen:PORT
struct LineBinding {
  LineDevice device = LineDevice::kNone;
  int width = 20, height = 4;  // of an LCD
  std::string path;            // of a host serial device or pseudo-terminal
  uint16_t tcpPort = 0;        // on 127.0.0.1; to listen on, 0 is any free port
};

using LineBindings = std::array<LineBinding, 4>;  // COM1 to COM4

inline LineBinding BoundTo(LineDevice device) {
  LineBinding binding;
  binding.device = device;
  return binding;
}

// Throws std::invalid_argument saying what is wrong with `text`.
LineBinding ParseLineBinding(std::string_view text);
// The text that ParseLineBinding reads back into `binding`.
std::string BindingText(const LineBinding& binding);

// Whether a line bound to `device` has an LCD of either kind, a gamepad adapter, a switch box.
inline bool HasLcd(LineDevice device) {
  return device == LineDevice::kFeLcd || device == LineDevice::kAddressLcd;
}
inline bool HasGamepad(LineDevice device) {
  return device == LineDevice::kGamepad;
}
inline bool HasSwitchBox(LineDevice device) {
  return device == LineDevice::kSwitchBox;
}

// The ports (1 to 4, ascending) bound to an LCD of either kind, a gamepad adapter, a switch box.
std::vector<int> LcdPorts(const LineBindings& bindings);
std::vector<int> GamepadPorts(const LineBindings& bindings);
std::vector<int> SwitchBoxPorts(const LineBindings& bindings);

// The devices of the four lines, attached to the machine's UARTs. Must not outlive the machine.
class SerialBindings {
 public:
  // Throws std::runtime_error when a host device or TCP port cannot be opened.
  SerialBindings(sim::Machine& pc, const LineBindings& bindings);
  ~SerialBindings();
  SerialBindings(const SerialBindings&) = delete;
  SerialBindings& operator=(const SerialBindings&) = delete;

  const LineBindings& Bindings() const { return bindings_; }
  // The device on COM`port` (1 to 4), nullptr when another kind is there.
  dev::SerialLcd* Lcd(int port) const { return line(port).lcd.get(); }
  dev::GamepadAdapter* Gamepad(int port) const { return line(port).gamepad.get(); }
  dev::SwitchBox* Switches(int port) const { return line(port).switches.get(); }
  // What the device on COM`port` received; every line has its log, a line without a device too.
  TrafficTap& Traffic(int port) const { return *line(port).traffic; }
  // The TCP port COM`port` listens on, 0 when it does not listen.
  uint16_t ListeningPort(int port) const;
  // Waits, in the host's time, until a program has connected to the TCP port COM`port` listens
  // on; false when none has within `seconds`.
  bool AwaitPeer(int port, double seconds) const;

 private:
  struct Line {
    std::unique_ptr<dev::SerialLcd> lcd;
    std::unique_ptr<dev::GamepadAdapter> gamepad;
    std::unique_ptr<dev::SwitchBox> switches;
    std::unique_ptr<dev::HostSerialBridge> bridge;
    dev::ListeningLink* listening = nullptr;  // the bridge's link, when it listens
    std::unique_ptr<TrafficTap> traffic;      // between the UART and the device
  };
  const Line& line(int port) const { return lines_.at(size_t(port - 1)); }
  void Bind(int port, const LineBinding& binding);

  sim::Machine& pc_;
  LineBindings bindings_;
  std::array<Line, 4> lines_;
};

}  // namespace zorpc
