// A guest's serial port reached over TCP: the bytes and modem lines of an emulator's null-modem
// connection joined to a device double, through a UART model that stands in for the guest's UART.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/host_serial.h"
#include "pc/sim/uart.h"
#include "tools/modem_line_framing.h"

namespace zordev {

// Where the connection comes from: the emulator connects to a port listened on here, or it
// listens and is connected to.
struct Endpoint {
  enum Kind { kListen, kConnect } kind = kListen;
  uint16_t port = 0;  // 0 when listening: any free port
};

// The device double is attached to `uart`, which plays the guest's UART: what the guest sends is
// written to its transmitter and so reaches the device one character time per byte; what the
// device sends is read from its receiver and goes to the guest. The guest's DTR and RTS are the
// UART's modem control outputs (raised while connected when they do not travel, as the far end
// then cannot say), and its CTS and DSR are reported back as the device drives them.
class GuestPort {
 public:
  // Programs `uart` at `baud`, 8 data bits, no parity, 1 stop bit, FIFOs on, no interrupts, and
  // opens the endpoint. Throws std::runtime_error when the port cannot be listened on.
  GuestPort(sim::Uart& uart, const Endpoint& endpoint, Framing framing, uint32_t baud);

  // Exchanges what waits in either direction; connects or takes a new peer when there is none.
  void Pump();

  bool Connected() const { return connected_; }
  uint64_t Connections() const { return connections_; }  // peers that came, the current one too
  uint16_t Port() const;  // the TCP port, also when any free one was asked for
  // "listening on 127.0.0.1:P" or "connecting to 127.0.0.1:P"
  std::string EndpointText() const;
  // Every data byte the guest has sent, over all its connections.
  const std::vector<uint8_t>& Received() const { return received_; }

 private:
  using Clock = std::chrono::steady_clock;

  bool PeerPresent();
  void TryToConnect();
  void PeerArrived();
  void PeerGone();
  void ReadFromGuest();
  void FeedDevice();
  void TakeFromDevice();
  void ReportModemStatus();
  void FlushToGuest();
  void SetModemControl(uint8_t mcr);
  void Out(uint16_t offset, uint8_t value);
  uint8_t In(uint16_t offset);

  sim::Uart& uart_;
  Endpoint endpoint_;
  Framing framing_;
  FrameDecoder decoder_;
  dev::ListeningLink* listener_ = nullptr;  // link_ when listening
  std::unique_ptr<dev::HostLink> link_;     // none while connecting has not succeeded
  Clock::time_point nextAttempt_{};         // of a connection, when connecting
  bool connected_ = false;
  uint64_t connections_ = 0;
  std::vector<uint8_t> toDevice_;  // received from the guest, not yet in the transmitter
  std::vector<uint8_t> toGuest_;   // framed, not yet taken by the connection
  std::optional<ModemControl> appliedControl_;
  std::optional<uint8_t> reportedStatus_;  // CTS and DSR as last reported to the guest
  std::vector<uint8_t> received_;
};

}  // namespace zordev
