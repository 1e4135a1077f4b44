// Decoding of the gamepad adapter's packets: marker search, axis and button states.
#include "common/gamepad.h"

#include "common/find_char.h"  // FindChar
#include "pc/pc.h"             // MakeWord

namespace {

using RxBuffer = BoundedString<255>;

// Position (from 1) of the first marker "JOY" in `buffer`, 0 when there is none. The search
// goes from one J to the next; only there are the two letters after it compared.
uint8_t FindMarker(const RxBuffer& buffer) {
  if (buffer.length < 3) return 0;
  const char* const last = buffer.cells + buffer.length - 2;  // the last place a marker starts
  for (const char* at = buffer.cells; at != last; ++at) {
    at = FindChar(at, uint16_t(last - at), 'J');
    if (at == nullptr) return 0;
    if (at[1] == 'O' && at[2] == 'Y') return uint8_t(at - buffer.cells + 1);
  }
  return 0;
}

uint8_t ByteAt(const RxBuffer& buffer, uint8_t position) {
  return uint8_t(buffer.At(position));
}

uint16_t Bit(GamepadInput input) {
  return uint16_t(1u << uint8_t(input));
}

constexpr uint16_t kAllInputs = uint16_t((1u << kGamepadInputCount) - 1);
// The buttons' bits, PrevTrack to Start.
constexpr uint16_t kButtonBits = uint16_t(kAllInputs & ~((1u << kFirstGamepadButton) - 1));

// Writes the entries of the inputs in `which` from a view's bits. The walk ends after the last
// input in `which`, so a decoding that changed little writes little.
void WriteEntries(GamepadInputState* entries, uint16_t which, uint16_t active, uint16_t held) {
  for (; which != 0; ++entries, which >>= 1, active >>= 1, held >>= 1) {
    if ((which & 1) != 0) *entries = GamepadInputState{uint8_t(active & 1), uint8_t(held & 1)};
  }
}

}  // namespace

void GamepadDecoder::ResetGamepad() {
  block_ = ViewBits{};
  task_ = ViewBits{};
  pressed_ = 0;
  blockUnseen_ = 0;
  for (GamepadInputState& entry : state.GamepadState) entry = GamepadInputState{0, 0};
  for (GamepadInputState& entry : taskView_) entry = GamepadInputState{0, 0};
  state.GamepadRxBuffer.Clear();
}

void GamepadDecoder::DecodeGamepadFor(GamepadReader reader) {
  const ViewBits block = block_, task = task_;
  if (reader == GamepadReader::kTask) ExpireUnseenBlockPresses();
  ViewBits& view = BitsOf(reader);
  MarkShownAsHeld(view, view.shown);
  while (state.GamepadRxBuffer.length >= kGamepadPacketLength) {
    if (!AlignBufferOnMarker()) break;
    DecodePacket();
  }
  view.shown = view.active;
  if (reader == GamepadReader::kTask) blockUnseen_ = Unseen(block_);
  Publish(state.GamepadState, block_, block);
  Publish(taskView_, task_, task);
}

void GamepadDecoder::Publish(GamepadInputState* entries, const ViewBits& view,
                             const ViewBits& before) {
  const uint16_t changed = uint16_t((before.active ^ view.active) | (before.held ^ view.held));
  WriteEntries(entries, changed, view.active, view.held);
}

// What a reader has been shown: a press still down becomes held, a press already released (a
// short tap that was kept for the reader) goes.
void GamepadDecoder::MarkShownAsHeld(ViewBits& view, uint16_t which) const {
  const uint16_t shown = uint16_t(which & view.active);
  const uint16_t gone = uint16_t(shown & ~pressed_);
  view.held = uint16_t((view.held | (shown & pressed_)) & ~gone);
  view.active = uint16_t(view.active & ~gone);
}

// New presses that the state block showed at the task's previous decoding and that no reader
// of the block has decoded since: a front end that polls at least once a tick has seen them, so
// they count as seen. A front end that comes back after a while does not find old presses new.
void GamepadDecoder::ExpireUnseenBlockPresses() {
  const uint16_t expired = uint16_t(blockUnseen_ & Unseen(block_));
  block_.shown = uint16_t(block_.shown | expired);
  MarkShownAsHeld(block_, expired);
}

// The inputs that a view shows as a new press and that its reader has not been shown yet.
uint16_t GamepadDecoder::Unseen(const ViewBits& view) {
  return uint16_t(view.active & ~view.held & ~view.shown);
}

// Drops the bytes before the first marker, or the whole buffer when there is no marker or it
// lies too far in to start a packet; true when a whole packet now starts the buffer.
bool GamepadDecoder::AlignBufferOnMarker() {
  RxBuffer& buffer = state.GamepadRxBuffer;
  uint8_t marker = FindMarker(buffer);
  if (marker == 0 || marker > kGamepadLastMarkerPosition) {
    buffer.Clear();
  } else if (marker > 1) {
    buffer.Delete(1, uint8_t(marker - 1));
  }
  return buffer.length >= kGamepadPacketLength;
}

// Takes the packet at the start of the buffer into both views.
void GamepadDecoder::DecodePacket() {
  RxBuffer& buffer = state.GamepadRxBuffer;
  state.PadX = ByteAt(buffer, kGamepadPacketX);
  state.PadY = ByteAt(buffer, kGamepadPacketY);
  state.PadButtons =
      MakeWord(ByteAt(buffer, kGamepadPacketButtonsHigh), ByteAt(buffer, kGamepadPacketButtonsLow));
  buffer.Delete(1, kGamepadPacketLength);
  state.NewPacket = 1;
  pressed_ = 0;
  uint16_t released =
      DecodeAxis(state.PadX, GamepadInput::kLeft, kXLeft, GamepadInput::kRight, kXRight);
  released |= DecodeAxis(state.PadY, GamepadInput::kUp, kYUp, GamepadInput::kDown, kYDown);
  // A button is pressed when every bit of its mask is set in the button word.
  uint16_t button = uint16_t(1u << kFirstGamepadButton);
  for (const uint16_t mask : state.ButtonMasks) {
    if ((state.PadButtons & mask) == mask) pressed_ = uint16_t(pressed_ | button);
    button = uint16_t(button << 1);
  }
  released |= kButtonBits & ~pressed_;
  ApplyPacket(block_, released);
  ApplyPacket(task_, released);
}

// The low end wins when both ends have the same value. Only a value at neither end releases
// the axis (both its inputs, returned); moving from one end to the other keeps the first end
// held.
uint16_t GamepadDecoder::DecodeAxis(uint8_t value, GamepadInput low, GamepadAxisValue lowValue,
                                    GamepadInput high, GamepadAxisValue highValue) {
  if (value == state.AxisValues[lowValue]) {
    pressed_ = uint16_t(pressed_ | Bit(low));
  } else if (value == state.AxisValues[highValue]) {
    pressed_ = uint16_t(pressed_ | Bit(high));
  } else {
    return uint16_t(Bit(low) | Bit(high));
  }
  return 0;
}

// A pressed input is active; a new press keeps Held 0 until its reader has been shown it. An
// input that the packet shows released (`released`: none of them pressed) goes, unless its press
// has not been shown to the reader yet: that one stays active as a new press until the reader's
// next decoding.
void GamepadDecoder::ApplyPacket(ViewBits& view, uint16_t released) const {
  const uint16_t unseen = uint16_t(Unseen(view) & ~pressed_);
  const uint16_t gone = uint16_t(released & ~unseen);
  view.active = uint16_t(pressed_ | unseen);
  view.held = uint16_t(view.held & ~gone);
  view.shown = uint16_t(view.shown & ~gone);
}
