// The guest's port: connection upkeep, the byte pump and the modem lines.
#include "tools/guest_port.h"

#include <algorithm>
#include <stdexcept>

#include "pc/uart_regs.h"

namespace zordev {

namespace {

constexpr auto kReconnectInterval = std::chrono::milliseconds(250);
constexpr size_t kFifoDepth = 16;
constexpr uint8_t kLcr8N1 = 0x03;  // 8 data bits, no parity, 1 stop bit

}  // namespace

GuestPort::GuestPort(sim::Uart& uart, const Endpoint& endpoint, Framing framing, uint32_t baud)
    : uart_(uart), endpoint_(endpoint), framing_(framing), decoder_(framing) {
  const uint16_t divisor = uint16_t(kUartMaxBaud / baud);
  Out(kUartLcr, kLcrDlab);  // open the divisor latch
  Out(kUartDivisorLow, uint8_t(divisor));
  Out(kUartDivisorHigh, uint8_t(divisor >> 8));
  Out(kUartLcr, kLcr8N1);  // closes the latch
  Out(kUartFcr, kFcrEnable | kFcrClearReceive | kFcrClearTransmit);
  Out(kUartIer, 0);  // polled: no interrupts
  SetModemControl(0);
  if (endpoint.kind == Endpoint::kListen) {
    std::unique_ptr<dev::ListeningLink> listening = dev::ListenLoopback(endpoint.port);
    listener_ = listening.get();
    link_ = std::move(listening);
  }
}

uint16_t GuestPort::Port() const {
  return listener_ != nullptr ? listener_->Port() : endpoint_.port;
}

std::string GuestPort::EndpointText() const {
  const std::string address = "127.0.0.1:" + std::to_string(Port());
  return endpoint_.kind == Endpoint::kListen ? "listening on " + address
                                             : "connecting to " + address;
}

void GuestPort::Pump() {
  const bool present = PeerPresent();
  if (connected_ && !present) PeerGone();
  if (!connected_ && present) PeerArrived();
  if (connected_) ReadFromGuest();
  FeedDevice();
  TakeFromDevice();
  if (connected_) {
    ReportModemStatus();
    FlushToGuest();
  }
}

// A listener counts its peers, so a peer that left and a new one that came between two pumps
// are seen as both.
bool GuestPort::PeerPresent() {
  if (listener_ != nullptr) {
    if (connected_ && listener_->ConnectionsAccepted() != connections_) PeerGone();
    return listener_->PeerConnected();
  }
  if (link_ != nullptr && !link_->Open()) link_.reset();
  if (link_ == nullptr) TryToConnect();
  return link_ != nullptr;
}

// The emulator may not be listening yet, or may have gone: tried again every so often.
void GuestPort::TryToConnect() {
  if (Clock::now() < nextAttempt_) return;
  nextAttempt_ = Clock::now() + kReconnectInterval;
  try {
    link_ = dev::ConnectLoopback(endpoint_.port);
  } catch (const std::runtime_error&) {
    link_.reset();
  }
}

void GuestPort::PeerArrived() {
  connected_ = true;
  connections_ = listener_ != nullptr ? listener_->ConnectionsAccepted() : connections_ + 1;
  decoder_.Reset();
  appliedControl_.reset();
  reportedStatus_.reset();
  toGuest_.clear();
  // Without modem line reports the guest's DTR and RTS are taken as raised.
  SetModemControl(framing_ == Framing::kTransparent ? kMcrDtr | kMcrRts : 0);
}

// The cable is out: the guest's outputs drop; what it sent before still reaches the device.
void GuestPort::PeerGone() {
  connected_ = false;
  toGuest_.clear();
  SetModemControl(0);
}

void GuestPort::ReadFromGuest() {
  uint8_t buffer[256];
  const size_t got = link_->Read(buffer, sizeof buffer);
  const size_t before = toDevice_.size();
  decoder_.Feed(buffer, got, toDevice_);
  received_.insert(received_.end(), toDevice_.begin() + ptrdiff_t(before), toDevice_.end());
  const std::optional<ModemControl>& control = decoder_.Control();
  if (control && control != appliedControl_) {
    appliedControl_ = control;
    SetModemControl(uint8_t((control->dtr ? kMcrDtr : 0) | (control->rts ? kMcrRts : 0)));
  }
}

// An empty transmit FIFO takes up to 16 bytes.
void GuestPort::FeedDevice() {
  if (toDevice_.empty() || (In(kUartLsr) & kLsrThrEmpty) == 0) return;
  const size_t count = std::min(kFifoDepth, toDevice_.size());
  for (size_t i = 0; i < count; ++i) Out(kUartData, toDevice_[i]);
  toDevice_.erase(toDevice_.begin(), toDevice_.begin() + ptrdiff_t(count));
}

// While nobody is connected the device's bytes are lost, as on a line without a cable.
void GuestPort::TakeFromDevice() {
  while ((In(kUartLsr) & kLsrDataReady) != 0) {
    const uint8_t byte = In(kUartData);
    if (connected_) AppendData(framing_, byte, toGuest_);
  }
}

void GuestPort::ReportModemStatus() {
  if (framing_ != Framing::kModemLines) return;
  const uint8_t status = In(kUartMsr) & (kMsrCts | kMsrDsr);
  if (reportedStatus_ == status) return;
  reportedStatus_ = status;
  AppendModemStatus((status & kMsrCts) != 0, (status & kMsrDsr) != 0, toGuest_);
}

void GuestPort::FlushToGuest() {
  if (toGuest_.empty()) return;
  const size_t taken = link_->Write(toGuest_.data(), toGuest_.size());
  toGuest_.erase(toGuest_.begin(), toGuest_.begin() + ptrdiff_t(taken));
}

// OUT2 stays up as a guest's driver leaves it; only DTR and RTS reach the device.
void GuestPort::SetModemControl(uint8_t mcr) {
  Out(kUartMcr, uint8_t(mcr | kMcrOut2));
}

void GuestPort::Out(uint16_t offset, uint8_t value) {
  uart_.Out(uint16_t(uart_.Base() + offset), value);
}

uint8_t GuestPort::In(uint16_t offset) {
  return uart_.In(uint16_t(uart_.Base() + offset));
}

}  // namespace zordev
