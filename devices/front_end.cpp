// The front-end double: control functions 16 and 17, the two blocks read in place, the key buffer.
#include "devices/front_end.h"

#include <stdexcept>

#include "pc/bios_data.h"

namespace dev {

namespace {

constexpr uint8_t kControlInterrupt = 0xF6;
constexpr uint16_t kGetGamepadData = 0x0010;
constexpr uint16_t kPollGamepad = 0x0011;

// Offsets in the state block.
constexpr uint16_t kButtonMasksOffset = 28;
constexpr uint16_t kAxisValuesOffset = 48;
constexpr uint16_t kRxBufferOffset = 54;

// Indexed by the numeric value of PadInput, so the order here must follow that enumeration.
const char* const kInputNames[kPadInputCount] = {
    "Left", "Right",    "Up",       "Down",    "PrevTrack", "NextTrack", "Stop",
    "Play", "PrevDisc", "NextDisc", "PrevDir", "NextDir",   "Select",    "Start",
};

uint16_t KeyPointer(uint16_t which) {
  return PcPeekWord(kBiosDataSegment, which);
}

}  // namespace

std::string PadInputName(PadInput input) {
  return kInputNames[size_t(input)];
}

// The registers start at zero, so a handler that leaves them untouched reads as absent. A failed
// call keeps the old pointers, but located_ then bars their use.
bool FrontEndDouble::LocateGamepad() {
  Regs regs{};
  regs.ax = kGetGamepadData;
  PcInterrupt(kControlInterrupt, regs);
  located_ = regs.dx != 0;  // the state block's offset is never 0
  if (located_) {
    packet_ = FarPtr{regs.bx, regs.ax};
    state_ = FarPtr{regs.dx, regs.cx};
  }
  return located_;
}

void FrontEndDouble::PollGamepad() {
  Regs regs{};
  regs.ax = kPollGamepad;
  PcInterrupt(kControlInterrupt, regs);
}

// One poll serves the whole scan. The result follows the order of PadInput, not the order of
// pressing, and an input whose held byte is no longer 0 is left out.
std::vector<PadInput> FrontEndDouble::PollNewPresses() {
  PollGamepad();
  std::vector<PadInput> presses;
  for (size_t i = 0; i < kPadInputCount; ++i) {
    const PadInputState entry = Input(PadInput(i));
    if (entry.active == 1 && entry.held == 0) presses.push_back(PadInput(i));
  }
  return presses;
}

// Guards the two block pointers, which mean something only after a successful LocateGamepad.
void FrontEndDouble::RequireLocated() const {
  if (!located_) throw std::logic_error("the front end has no gamepad blocks: LocateGamepad first");
}

uint8_t FrontEndDouble::StateByte(uint16_t offset) const {
  RequireLocated();
  return PcPeekByte(state_.segment, uint16_t(state_.offset + offset));
}

// Two bytes per input: input 13, the last, reads offsets 26 and 27, just below the button masks at
// 28.
PadInputState FrontEndDouble::Input(PadInput input) const {
  const uint16_t entry = uint16_t(2 * size_t(input));
  return PadInputState{StateByte(entry), StateByte(uint16_t(entry + 1))};
}

PadPacketBlock FrontEndDouble::Packet() const {
  RequireLocated();
  const uint16_t s = packet_.segment, o = packet_.offset;
  return PadPacketBlock{PcPeekByte(s, o), PcPeekByte(s, uint16_t(o + 1)),
                        PcPeekByte(s, uint16_t(o + 2)), PcPeekByte(s, uint16_t(o + 3)),
                        PcPeekWord(s, uint16_t(o + 4))};
}

// Masks are words, so button 3 is read at 28 + 6 = 34. Index 10 would already reach 48, where the
// axis values begin.
uint16_t FrontEndDouble::ButtonMask(size_t button) const {
  RequireLocated();
  return PcPeekWord(state_.segment, uint16_t(state_.offset + kButtonMasksOffset + 2 * button));
}

uint8_t FrontEndDouble::AxisValue(size_t index) const {
  return StateByte(uint16_t(kAxisValuesOffset + index));
}

uint8_t FrontEndDouble::RxBufferLength() const {
  return StateByte(kRxBufferOffset);
}

// Zeroes the block's first byte in place, the same byte that Packet reads first.
void FrontEndDouble::ClearNewPacket() {
  RequireLocated();
  PcPokeByte(packet_.segment, packet_.offset, 0);
}

bool FrontEndDouble::KeyWaiting() const {
  return KeyPointer(kBdaKeyHead) != KeyPointer(kBdaKeyTail);
}

// The BIOS ring: 16 words from 0040:001E, taken at the head.
uint16_t FrontEndDouble::TakeKey() {
  // An empty ring gives 0 at once instead of waiting for a key.
  if (!KeyWaiting()) return 0;
  const uint16_t head = KeyPointer(kBdaKeyHead);
  const uint16_t keystroke = PcPeekWord(kBiosDataSegment, head);
  // The last word lies at 003C, so a head there wraps to 001E, while 0020 moves on to 0022.
  const uint16_t next = head >= kBdaKeyBufferLast ? kBdaKeyBufferStart : uint16_t(head + 2);
  PcPokeWord(kBiosDataSegment, kBdaKeyHead, next);
  return keystroke;
}

// Empties the ring, oldest keystroke first.
std::vector<uint16_t> FrontEndDouble::TakeKeys() {
  std::vector<uint16_t> keys;
  while (KeyWaiting()) keys.push_back(TakeKey());
  return keys;
}

}  // namespace dev
