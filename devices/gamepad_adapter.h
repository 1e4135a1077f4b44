// A serial gamepad adapter: a pad's stick and ten buttons, reported as 18-byte packets once
// started.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/sim/uart.h"

namespace dev {

// The pad's buttons, in the order of the gamepad definition's keys PREVTRACK to START.
enum class PadButton : uint8_t {
  kPrevTrack,
  kNextTrack,
  kStop,
  kPlay,
  kPrevDisc,
  kNextDisc,
  kPrevDir,
  kNextDir,
  kSelect,
  kStart,
};
constexpr size_t kPadButtonCount = 10;

enum class StickX : uint8_t { kCentre, kLeft, kRight };
enum class StickY : uint8_t { kCentre, kUp, kDown };

// What the adapter reports for its controls. The defaults are the values of the default gamepad
// definition, so a decoder configured with it understands the adapter as it comes.
struct GamepadAdapterOptions {
  uint8_t xNone = 255, xLeft = 128, xRight = 127;
  uint8_t yNone = 255, yUp = 128, yDown = 127;
  // The bits each button sets in the button word while it is held, PREVTRACK first.
  std::array<uint16_t, kPadButtonCount> buttonMasks = {1, 4, 8, 2, 16, 32, 64, 128, 256, 512};
};

// The adapter on a serial line at 9600 baud, 8 data bits, no parity, 1 stop bit. It stays silent
// until it has received the text "HEX ON" followed by a carriage return (whatever came before,
// a leading CR say), and from then on sends one packet on every change of its controls:
//
//   "JOY", x, y, eight bytes of further axes (at rest), button word low and high, the packet's
//   sequence number low and high, LF
//
// Bytes that arrive while the UART is programmed otherwise are garbage to it. Its controls can
// be worked before it is started; they are then reported by the first packet after a change.
class GamepadAdapter : public sim::SerialLine {
 public:
  static constexpr size_t kPacketLength = 18;

  explicit GamepadAdapter(sim::Uart& uart, GamepadAdapterOptions options = {});

  void OnByteTransmitted(uint8_t byte) override;
  void OnModemControl(uint8_t mcr) override;

  // ---- The controls: each change sends a packet once the adapter is started ----
  void Press(PadButton button);
  void Release(PadButton button);
  void MoveStick(StickX x);
  void MoveStick(StickY y);
  // Any axis bytes, for values that match no direction.
  void SetRawAxes(uint8_t x, uint8_t y);

  // ---- Line faults on demand ----
  // Sends `bytes` at once, started or not.
  void SendNoise(const std::vector<uint8_t>& bytes);
  // The next packet goes out only up to `firstPart` bytes; SendRestOfPacket sends the rest. A
  // change before that sends the rest first.
  void SplitNextPacket(size_t firstPart);
  void SendRestOfPacket();
  size_t HeldBackBytes() const { return heldBack_.size(); }

  // ---- What a test may look at ----
  bool Started() const { return hexOnCount_ > 0; }
  int HexOnCount() const { return hexOnCount_; }
  bool DtrRaised() const { return dtr_; }
  bool RtsRaised() const { return rts_; }
  uint64_t PacketsSent() const { return packets_; }
  uint8_t X() const { return x_; }
  uint8_t Y() const { return y_; }
  uint16_t ButtonWord() const;
  // The whole of the packet sent last, also while part of it is held back; empty before any.
  const std::vector<uint8_t>& LastPacket() const { return lastPacket_; }

 private:
  bool LineUnderstood() const;
  std::vector<uint8_t> PacketOfControls() const;
  void ControlsChanged();
  void Send(const std::vector<uint8_t>& bytes);

  sim::Uart& uart_;
  GamepadAdapterOptions options_;
  std::array<bool, kPadButtonCount> pressed_{};
  uint8_t x_, y_;
  std::string received_;  // the last bytes understood, enough to spot the start command
  int hexOnCount_ = 0;
  bool dtr_ = false, rts_ = false;
  uint64_t packets_ = 0;
  uint16_t sequence_ = 0;  // of the next packet
  size_t splitAt_ = 0;     // 0: the next packet goes out whole
  std::vector<uint8_t> heldBack_;
  std::vector<uint8_t> lastPacket_;
};

}  // namespace dev
