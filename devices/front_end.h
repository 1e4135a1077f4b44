// A stand-in for the front end: it reads the gamepad through the control interrupt 0F6h, in place
// in the resident program's memory, and takes the keystroke left for it in the BIOS buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace dev {

// The entries of the gamepad state block, in its order.
enum class PadInput : uint8_t {
  kLeft,
  kRight,
  kUp,
  kDown,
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
constexpr size_t kPadInputCount = 14;
std::string PadInputName(PadInput input);

struct PadInputState {
  uint8_t active;
  uint8_t held;
};

// The packet block as the front end reads it.
struct PadPacketBlock {
  uint8_t newPacket;
  uint8_t x;
  uint8_t y;
  uint8_t reserved;
  uint16_t buttons;
};

// The front end is a program of its own: begin it as one (pc.Begin<dev::FrontEndDouble>("ZOR"))
// and call its methods while its run is the current one, with the resident program installed
// underneath. It knows the blocks only by the addresses function 16 gave it and reads them
// through far memory, as a program on another data segment must.
class FrontEndDouble {
 public:
  // Function 16. True when a gamepad is configured; the two addresses are kept for the reads.
  bool LocateGamepad();
  bool GamepadLocated() const { return located_; }
  FarPtr StateBlock() const { return state_; }
  FarPtr PacketBlock() const { return packet_; }

  // Function 17: the resident program takes what the adapter sent and decodes it.
  void PollGamepad();
  // Function 17, then the inputs that show a new press (Active 1, Held 0), in block order.
  std::vector<PadInput> PollNewPresses();

  // ---- Reads in place (LocateGamepad first) ----
  PadInputState Input(PadInput input) const;
  PadPacketBlock Packet() const;
  uint16_t ButtonMask(size_t button) const;  // 0 PREVTRACK to 9 START
  uint8_t AxisValue(size_t index) const;     // 0 XNONE to 5 YDOWN
  uint8_t RxBufferLength() const;
  // Readers clear NewPacket once they have seen it.
  void ClearNewPacket();

  // ---- The BIOS keyboard buffer ----
  bool KeyWaiting() const;
  uint16_t TakeKey();  // the oldest keystroke; 0 when none waits
  std::vector<uint16_t> TakeKeys();

 private:
  uint8_t StateByte(uint16_t offset) const;
  void RequireLocated() const;

  bool located_ = false;
  FarPtr state_{0, 0};
  FarPtr packet_{0, 0};
};

}  // namespace dev
