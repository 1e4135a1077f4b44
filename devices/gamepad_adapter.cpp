// The gamepad adapter double: the start command, the packets, noise and packets sent in two parts.
#include "devices/gamepad_adapter.h"

#include <stdexcept>

#include "pc/uart_regs.h"

namespace dev {

namespace {

// Press, Release and the stick calls update the stored controls and, where something really
// changed, end in ControlsChanged, which builds a packet from that state and hands it to the UART
// through Send. Bytes from the UART take the other path, through OnByteTransmitted, whose count of
// start commands opens the gate in ControlsChanged. A split set beforehand makes ControlsChanged
// keep the packet's tail in heldBack_.
const std::string kStartCommand = "HEX ON\r";
constexpr uint32_t kAdapterBaud = 9600;
constexpr uint8_t kFurtherAxisAtRest = 0x80;

// 8 data bits, 1 stop bit, no parity: the only framing the adapter speaks.
bool EightNoneOne(uint8_t lcr) {
  // Equality with the mask requires both word length bits set and the stop and parity enable bits
  // clear; other LCR bits are ignored.
  return (lcr & (kLcrWordLengthMask | kLcrTwoStopBits | kLcrParityEnable)) == kLcrWordLengthMask;
}

}  // namespace

GamepadAdapter::GamepadAdapter(sim::Uart& uart, GamepadAdapterOptions options)
    : uart_(uart), options_(options), x_(options.xNone), y_(options.yNone) {}

bool GamepadAdapter::LineUnderstood() const {
  return uart_.Baud() == kAdapterBaud && EightNoneOne(uart_.Lcr());
}

// Only the start command means anything to it; a byte it cannot read breaks the command.
void GamepadAdapter::OnByteTransmitted(uint8_t byte) {
  if (!LineUnderstood()) {
    received_.clear();
    return;
  }
  received_.push_back(char(byte));
  // Dropping the oldest byte keeps a sliding window of seven, so "\rHEX ON\r" still matches after
  // its leading CR falls out.
  if (received_.size() > kStartCommand.size()) received_.erase(0, 1);
  if (received_ == kStartCommand) {
    ++hexOnCount_;
    received_.clear();
  }
}

// In loopback the chip holds its outputs inactive.
void GamepadAdapter::OnModemControl(uint8_t mcr) {
  const bool lines = (mcr & kMcrLoopback) == 0;
  dtr_ = lines && (mcr & kMcrDtr) != 0;
  rts_ = lines && (mcr & kMcrRts) != 0;
}

void GamepadAdapter::Press(PadButton button) {
  bool& held = pressed_.at(size_t(button));
  if (held) return;
  held = true;
  ControlsChanged();
}

void GamepadAdapter::Release(PadButton button) {
  bool& held = pressed_.at(size_t(button));
  if (!held) return;
  held = false;
  ControlsChanged();
}

void GamepadAdapter::MoveStick(StickX x) {
  const uint8_t values[] = {options_.xNone, options_.xLeft, options_.xRight};
  SetRawAxes(values[size_t(x)], y_);
}

void GamepadAdapter::MoveStick(StickY y) {
  const uint8_t values[] = {options_.yNone, options_.yUp, options_.yDown};
  SetRawAxes(x_, values[size_t(y)]);
}

void GamepadAdapter::SetRawAxes(uint8_t x, uint8_t y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  ControlsChanged();
}

uint16_t GamepadAdapter::ButtonWord() const {
  uint16_t word = 0;
  for (size_t i = 0; i < kPadButtonCount; ++i) {
    if (pressed_[i]) word = uint16_t(word | options_.buttonMasks[i]);
  }
  return word;
}

std::vector<uint8_t> GamepadAdapter::PacketOfControls() const {
  std::vector<uint8_t> packet;
  packet.reserve(kPacketLength);
  packet.insert(packet.end(), {'J', 'O', 'Y', x_, y_});
  packet.insert(packet.end(), 8, kFurtherAxisAtRest);
  const uint16_t buttons = ButtonWord();
  // Low byte first: START alone, mask 512 by default, goes out as 0 then 2.
  packet.insert(packet.end(), {uint8_t(buttons), uint8_t(buttons >> 8)});
  packet.insert(packet.end(), {uint8_t(sequence_), uint8_t(sequence_ >> 8), '\n'});
  return packet;
}

void GamepadAdapter::ControlsChanged() {
  // Changes before the start command use up no sequence number, so the first packet carries 0.
  if (!Started()) return;
  // The old tail must leave first, or the new packet would land inside the unfinished one.
  SendRestOfPacket();
  std::vector<uint8_t> packet = PacketOfControls();
  lastPacket_ = packet;
  ++sequence_;
  ++packets_;
  if (splitAt_ > 0) {
    // The tail is copied before resize cuts it off: a split at 5 sends "JOY", x and y and holds
    // back 13 bytes.
    heldBack_.assign(packet.begin() + long(splitAt_), packet.end());
    packet.resize(splitAt_);
    splitAt_ = 0;
  }
  Send(packet);
}

void GamepadAdapter::SendNoise(const std::vector<uint8_t>& bytes) {
  Send(bytes);
}

void GamepadAdapter::SplitNextPacket(size_t firstPart) {
  // Zero already means no split, and 18 would leave nothing to hold back.
  if (firstPart == 0 || firstPart >= kPacketLength) {
    throw std::invalid_argument("a split packet needs 1 to 17 bytes in its first part");
  }
  splitAt_ = firstPart;
}

void GamepadAdapter::SendRestOfPacket() {
  Send(heldBack_);
  heldBack_.clear();
}

void GamepadAdapter::Send(const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) uart_.SendToUart(bytes.data(), bytes.size());
}

}  // namespace dev
