// The host serial bridge: a UART's line side joined to a host serial device, pseudo-terminal or
// TCP.
#pragma once

#include <termios.h>  // termios, speed_t

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/sim/machine.h"
#include "pc/sim/uart.h"

namespace dev {

// The levels of the four modem status inputs as the far end drives them.
struct ModemStatusLines {
  bool cts = false, dsr = false, ri = false, dcd = false;
  bool operator==(const ModemStatusLines&) const = default;
};

// The host end of a bridged line. Nothing on it blocks: what cannot be written now is left for
// later, and a read returns what has arrived so far.
class HostLink {
 public:
  virtual ~HostLink() = default;
  // Writes what the host takes of `data` now and returns how many bytes that was.
  virtual size_t Write(const uint8_t* data, size_t count) = 0;
  // Reads at most `capacity` bytes that have arrived; 0 when none has.
  virtual size_t Read(uint8_t* buffer, size_t capacity) = 0;
  // False once the far end has gone (the connection closed, the device went away); from then on
  // nothing more is written or read.
  virtual bool Open() const = 0;
  // The UART's speed (0 while its divisor is 0) and line control register. A link without line
  // settings ignores them.
  virtual void SetLine(uint32_t /*baud*/, uint8_t /*lcr*/) {}
  // The UART's two modem control outputs as they reach the line.
  virtual void SetModemControl(bool /*dtr*/, bool /*rts*/) {}
  // The modem status inputs, or nothing when the link has no modem lines.
  virtual std::optional<ModemStatusLines> ModemStatus() { return std::nullopt; }
};

// A serial device or pseudo-terminal at `path`, opened in raw mode, ignoring the host's own view
// of DCD (CLOCAL) and without host flow control. A Linux pseudo-terminal keeps the speed, CSTOPB
// and PARODD it is given but always reads back CS8 without PARENB, and has no modem lines.
// Throws std::runtime_error naming the path when it cannot be opened or is not a terminal.
std::unique_ptr<HostLink> OpenSerialDevice(const std::string& path);

// A TCP connection to 127.0.0.1:`port`. Throws std::runtime_error naming the port when nothing
// accepts the connection.
std::unique_ptr<HostLink> ConnectLoopback(uint16_t port);

// A TCP port on 127.0.0.1 that a far end connects to, one connection at a time. While no peer is
// connected the line is unplugged: what is written is lost and nothing arrives. A peer that closes
// unplugs it again, and the next one to connect takes its place; the link itself stays open.
class ListeningLink : public HostLink {
 public:
  // The port listened on, also when any free one was asked for.
  virtual uint16_t Port() const = 0;
  // Takes a waiting connection if none is current; true while a peer is connected.
  virtual bool PeerConnected() = 0;
  // How many peers have connected so far, the current one included.
  virtual uint64_t ConnectionsAccepted() const = 0;
};

// Listens on 127.0.0.1:`port`, or on a free port the system picks when `port` is 0. Throws
// std::runtime_error naming the port when it cannot be listened on (another program has it).
std::unique_ptr<ListeningLink> ListenLoopback(uint16_t port);

// The standard termios speed nearest to `baud`, from 300 to 115200. Nearness is measured as a
// ratio, since what a receiver tolerates is a fraction of the rate: 14400 (divisor 8) becomes
// 19200, anything under 300 becomes 300.
speed_t NearestSpeed(uint32_t baud);

// Sets the speed, data bits, stop bits and parity of `settings` from the UART's speed and line
// control register. Speed 0 (no divisor programmed yet) leaves the speed as it was, since B0
// would hang the line up. Mark and space parity need CMSPAR; without it they become odd and even.
void SetTermiosLine(termios& settings, uint32_t baud, uint8_t lcr);

// Joins `uart`'s line side to `link`: what the UART transmits is written to the host, what the
// host sends reaches the UART's receiver one byte per character time, the UART's settings and
// modem control outputs go to the link and its modem status inputs come back. The bridge attaches
// itself to the UART and must not outlive the machine of that UART.
class HostSerialBridge : public sim::SerialLine {
 public:
  HostSerialBridge(sim::Uart& uart, std::unique_ptr<HostLink> link);
  ~HostSerialBridge() override;
  HostSerialBridge(const HostSerialBridge&) = delete;
  HostSerialBridge& operator=(const HostSerialBridge&) = delete;

  // Exchanges what is waiting in either direction and reads the modem status inputs.
  void Poll();
  // Polls every `interval` of `machine`'s virtual time from now on, in place of earlier calls.
  void PollEvery(sim::Machine& machine, sim::Nanos interval = sim::kMillisecond);

  bool Connected() const { return link_->Open(); }
  size_t PendingToHost() const { return toHost_.size(); }  // written by the UART, not taken yet

  void OnByteTransmitted(uint8_t byte) override;
  void OnModemControl(uint8_t mcr) override;
  void OnLineSettings(uint32_t baud, uint8_t lcr) override;

 private:
  void FlushToHost();
  void ReceiveFromHost();
  void ReadModemStatus();
  void ScheduleNextPoll(sim::Machine& machine, sim::Nanos interval, std::weak_ptr<void> lease);

  sim::Uart& uart_;
  std::unique_ptr<HostLink> link_;
  std::vector<uint8_t> toHost_;             // transmitted bytes the host has not taken yet
  std::optional<ModemStatusLines> status_;  // the inputs last driven, once the link reported any
  std::shared_ptr<void> pollLease_;  // the scheduled polls run while this is the one they hold
};

}  // namespace dev
