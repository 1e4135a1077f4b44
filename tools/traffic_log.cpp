// The traffic tap of a serial line and its listing.
#include "tools/traffic_log.h"

#include <cstdio>

#include "pc/uart_regs.h"

namespace zorpc {

namespace {

// Records what a UART sends, with virtual times, and turns the record into text. A tap takes the
// device's place on the UART, so the UART's calls reach the tap first; it logs each byte and then
// hands the call on to the device it displaced. If asked, it also joins the bytes into CR-ended
// commands. The Take methods empty the logs, and TrafficText lists what they returned.
constexpr uint32_t kAdapterBaud = 9600;
// Only these LCR bits are compared; a change in the others does not count as another framing.
constexpr uint8_t kFramingBits = kLcrWordLengthMask | kLcrTwoStopBits | kLcrParityEnable;
constexpr uint8_t kEightNoneOne = kLcrWordLengthMask;  // 8 data bits, no parity, 1 stop bit
constexpr size_t kBytesPerLine = 16;
constexpr uint8_t kCarriageReturn = 0x0D;

std::string Hex(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Printable ASCII as it is; anything else as \xNN.
std::string Visible(const std::string& text) {
  std::string shown;
  for (char c : text) {
    const uint8_t byte = uint8_t(c);
    shown += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : "\\x" + Hex(byte);
  }
  return shown;
}

// A pause: more than one and a half character times between the ends of two bytes.
bool FollowsWithoutPause(const TrafficTap::Byte& before, const TrafficTap::Byte& byte) {
  // Both times mark the ends of bytes, so bytes sent back to back lie about one character time
  // apart. At 9600 baud and 10 bits a character that is 1.04 ms, and a distance up to 1.56 ms
  // still counts as no pause.
  return byte.when - before.when <= byte.characterTime + byte.characterTime / 2;
}

}  // namespace

TrafficTap::TrafficTap(sim::Machine& pc, sim::Uart& uart, bool adapterCommands)
    : pc_(pc), uart_(uart), device_(uart.Attached()), adapterCommands_(adapterCommands) {
  // The initializer has read the attached device by now; read after this call, it would be the tap
  // itself, passing calls to itself without end.
  uart_.Attach(this);
}

TrafficTap::~TrafficTap() {
  // If something else was attached since, it stays. The UART must outlive the tap.
  if (uart_.Attached() == this) uart_.Attach(device_);
}

std::vector<TrafficTap::Byte> TrafficTap::TakeBytes() {
  std::vector<Byte> taken;
  // The swap hands the bytes over without copying and leaves the log empty, so no byte is reported
  // twice.
  taken.swap(bytes_);
  return taken;
}

std::vector<TrafficTap::Command> TrafficTap::TakeCommands() {
  std::vector<Command> taken;
  taken.swap(commands_);
  return taken;
}

void TrafficTap::OnByteTransmitted(uint8_t byte) {
  // The character time is kept with the byte because the line's speed may change before the
  // listing is made.
  bytes_.push_back(Byte{byte, pc_.Now(), uart_.CharacterTime()});
  if (adapterCommands_) ReadAsAdapter(byte);
  if (device_ != nullptr) device_->OnByteTransmitted(byte);
}

void TrafficTap::OnModemControl(uint8_t mcr) {
  if (device_ != nullptr) device_->OnModemControl(mcr);
}

void TrafficTap::OnLineSettings(uint32_t baud, uint8_t lcr) {
  if (device_ != nullptr) device_->OnLineSettings(baud, lcr);
}

// A byte sent at other settings is garbage to the adapter and breaks the command it is in.
void TrafficTap::ReadAsAdapter(uint8_t byte) {
  if (uart_.Baud() != kAdapterBaud || (uart_.Lcr() & kFramingBits) != kEightNoneOne) {
    partial_.clear();
    return;
  }
  if (byte != kCarriageReturn) {
    partial_ += char(byte);
    return;
  }
  // A CR with nothing before it makes no command.
  if (!partial_.empty()) commands_.push_back(Command{partial_, pc_.Now()});
  partial_.clear();
}

std::string TimeText(sim::Nanos when) {
  char text[40];
  std::snprintf(text, sizeof text, "%llu.%06llus",
                static_cast<unsigned long long>(when / sim::kSecond),
                static_cast<unsigned long long>(when % sim::kSecond / sim::kMicrosecond));
  return text;
}

std::string TrafficText(int port, const std::vector<TrafficTap::Byte>& bytes,
                        const std::vector<TrafficTap::Command>* commands) {
  const std::string name = "COM" + std::to_string(port);
  std::string text =
      name + " received " +
      (bytes.empty() ? std::string("nothing")
                     : std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes")) +
      "\n";
  size_t inLine = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The test for the first byte comes first, since it has no predecessor to compare with. Twenty
    // bytes without a pause give a line of 16 and one of 4.
    if (i == 0 || inLine == kBytesPerLine || !FollowsWithoutPause(bytes[i - 1], bytes[i])) {
      text += (i == 0 ? "  " : "\n  ") + TimeText(bytes[i].when) + " ";
      inLine = 0;
    }
    text.append(" ").append(Hex(bytes[i].value));
    ++inLine;
  }
  if (!bytes.empty()) text += "\n";
  // A null pointer leaves the commands out altogether, while an empty list is shown as "none".
  if (commands == nullptr) return text;
  text += name + " gamepad adapter commands:" + (commands->empty() ? " none" : "") + "\n";
  for (const TrafficTap::Command& command : *commands) {
    text += "  " + TimeText(command.when) + "  \"" + Visible(command.text) + "\"\n";
  }
  return text;
}

}  // namespace zorpc
