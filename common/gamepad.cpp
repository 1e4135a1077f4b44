// Decoding of the gamepad adapter's packets: marker search, axis and button states.
#include "common/gamepad.h"

#include <cstring>  // memcmp

#include "pc/pc.h"  // MakeWord

namespace {

constexpr char kMarker[] = "JOY";
constexpr uint8_t kMarkerLength = 3;

using RxBuffer = BoundedString<255>;

// Position (from 1) of the first marker in `buffer`, 0 when there is none. Only a position
// that holds the marker's first letter is compared in full, so most bytes cost one test.
uint8_t FindMarker(const RxBuffer& buffer) {
  for (uint16_t position = 1; position + kMarkerLength - 1 <= buffer.length; ++position) {
    const char* at = buffer.cells + position - 1;
    if (*at == kMarker[0] && memcmp(at, kMarker, kMarkerLength) == 0) return uint8_t(position);
  }
  return 0;
}

uint8_t ByteAt(const RxBuffer& buffer, uint8_t position) {
  return uint8_t(buffer.At(position));
}

uint16_t Bit(uint8_t input) {
  return uint16_t(1u << input);
}

}  // namespace

void GamepadDecoder::ResetGamepad() {
  for (GamepadInputState& entry : state.GamepadState) entry = GamepadInputState{0, 0};
  for (GamepadInputState& entry : taskView_) entry = GamepadInputState{0, 0};
  pressed_ = 0;
  blockShown_ = 0;
  taskShown_ = 0;
  blockUnseen_ = 0;
  state.GamepadRxBuffer.Clear();
}

GamepadDecoder::View GamepadDecoder::ViewOf(GamepadReader reader) {
  if (reader == GamepadReader::kTask) return View{taskView_, taskShown_};
  return View{state.GamepadState, blockShown_};
}

void GamepadDecoder::DecodeGamepadFor(GamepadReader reader) {
  if (reader == GamepadReader::kTask) ExpireUnseenBlockPresses();
  View view = ViewOf(reader);
  MarkShownAsHeld(view, view.shown);
  while (state.GamepadRxBuffer.length >= kGamepadPacketLength) {
    if (!AlignBufferOnMarker()) break;
    DecodePacket();
  }
  view.shown = 0;
  for (uint8_t i = 0; i < kGamepadInputCount; ++i) {
    if (view.inputs[i].Active == 1) view.shown = uint16_t(view.shown | Bit(i));
  }
  if (reader == GamepadReader::kTask) blockUnseen_ = Unseen(ViewOf(GamepadReader::kStateBlock));
}

// What a reader has been shown: a press still down becomes held, a press already released (a
// short tap that was kept for the reader) goes.
void GamepadDecoder::MarkShownAsHeld(View view, uint16_t which) {
  for (uint8_t i = 0; i < kGamepadInputCount; ++i) {
    GamepadInputState& entry = view.inputs[i];
    if ((which & Bit(i)) == 0 || entry.Active != 1) continue;
    if ((pressed_ & Bit(i)) != 0) {
      entry.Held = 1;
    } else {
      entry = GamepadInputState{0, 0};
    }
  }
}

// New presses that the state block showed at the task's previous decoding and that no reader
// of the block has decoded since: a front end that polls at least once a tick has seen them, so
// they count as seen. A front end that comes back after a while does not find old presses new.
void GamepadDecoder::ExpireUnseenBlockPresses() {
  View block = ViewOf(GamepadReader::kStateBlock);
  const uint16_t expired = uint16_t(blockUnseen_ & Unseen(block));
  block.shown = uint16_t(block.shown | expired);
  MarkShownAsHeld(block, expired);
}

// The inputs that a view shows as a new press and that its reader has not been shown yet.
uint16_t GamepadDecoder::Unseen(View view) const {
  uint16_t unseen = 0;
  for (uint8_t i = 0; i < kGamepadInputCount; ++i) {
    const GamepadInputState& entry = view.inputs[i];
    if (entry.Active == 1 && entry.Held == 0 && (view.shown & Bit(i)) == 0) {
      unseen = uint16_t(unseen | Bit(i));
    }
  }
  return unseen;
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
  DecodeAxis(0, state.PadX, GamepadInput::kLeft, kXLeft, GamepadInput::kRight, kXRight);
  DecodeAxis(1, state.PadY, GamepadInput::kUp, kYUp, GamepadInput::kDown, kYDown);
  // A button is pressed when every bit of its mask is set in the button word.
  for (uint8_t i = kFirstGamepadButton; i < kGamepadInputCount; ++i) {
    const uint16_t mask = state.ButtonMasks[i - kFirstGamepadButton];
    if ((state.PadButtons & mask) == mask) pressed_ = uint16_t(pressed_ | Bit(i));
  }
  ApplyPacket(ViewOf(GamepadReader::kStateBlock));
  ApplyPacket(ViewOf(GamepadReader::kTask));
}

// The low end wins when both ends have the same value. Only a value at neither end releases
// the axis; moving from one end to the other keeps the first end held.
void GamepadDecoder::DecodeAxis(uint8_t axis, uint8_t value, GamepadInput low,
                                GamepadAxisValue lowValue, GamepadInput high,
                                GamepadAxisValue highValue) {
  axisReleased_[axis] = false;
  if (value == state.AxisValues[lowValue]) {
    pressed_ = uint16_t(pressed_ | Bit(uint8_t(low)));
  } else if (value == state.AxisValues[highValue]) {
    pressed_ = uint16_t(pressed_ | Bit(uint8_t(high)));
  } else {
    axisReleased_[axis] = true;
  }
}

// A pressed input is active; a new press keeps Held 0 until its reader has been shown it. An
// input that the packet shows released goes, unless its press has not been shown to the reader
// yet: that one stays active as a new press until the reader's next decoding.
void GamepadDecoder::ApplyPacket(View view) {
  for (uint8_t i = 0; i < kGamepadInputCount; ++i) {
    GamepadInputState& entry = view.inputs[i];
    if ((pressed_ & Bit(i)) != 0) {
      entry.Active = 1;
      continue;
    }
    const bool unseen = entry.Active == 1 && entry.Held == 0 && (view.shown & Bit(i)) == 0;
    if (unseen) continue;
    entry.Active = 0;
    const bool released = i >= kFirstGamepadButton || axisReleased_[i / 2];
    if (released) {
      entry.Held = 0;
      view.shown = uint16_t(view.shown & ~Bit(i));
    }
  }
}
