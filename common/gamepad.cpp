// Decoding of the gamepad adapter's packets: marker search, axis and button states.
#include "common/gamepad.h"

#include <cstring>  // memcmp

#include "pc/pc.h"  // MakeWord

namespace {

constexpr char kMarker[] = "JOY";
constexpr uint8_t kMarkerLength = 3;

using RxBuffer = BoundedString<255>;

// Position (from 1) of the first marker in `buffer`, 0 when there is none.
uint8_t FindMarker(const RxBuffer& buffer) {
  for (uint16_t position = 1; position + kMarkerLength - 1 <= buffer.length; ++position) {
    if (memcmp(buffer.cells + position - 1, kMarker, kMarkerLength) == 0) return uint8_t(position);
  }
  return 0;
}

uint8_t ByteAt(const RxBuffer& buffer, uint8_t position) {
  return uint8_t(buffer.At(position));
}

}  // namespace

void GamepadDecoder::ResetGamepad() {
  for (GamepadInputState& entry : state.GamepadState) entry = GamepadInputState{0, 0};
  state.GamepadRxBuffer.Clear();
}

void GamepadDecoder::DecodeGamepad() {
  for (GamepadInputState& entry : state.GamepadState) {
    if (entry.Active == 1) entry.Held = 1;
  }
  while (state.GamepadRxBuffer.length >= kGamepadPacketLength) {
    if (!AlignBufferOnMarker()) return;
    DecodePacket();
  }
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

// Takes the packet at the start of the buffer into the state.
void GamepadDecoder::DecodePacket() {
  RxBuffer& buffer = state.GamepadRxBuffer;
  for (uint8_t i = 0; i < kFirstGamepadButton; ++i) state.GamepadState[i].Active = 0;
  state.PadX = ByteAt(buffer, kGamepadPacketX);
  state.PadY = ByteAt(buffer, kGamepadPacketY);
  state.PadButtons =
      MakeWord(ByteAt(buffer, kGamepadPacketButtonsHigh), ByteAt(buffer, kGamepadPacketButtonsLow));
  buffer.Delete(1, kGamepadPacketLength);
  state.NewPacket = 1;
  DecodeAxis(state.PadX, GamepadInput::kLeft, kXLeft, GamepadInput::kRight, kXRight);
  DecodeAxis(state.PadY, GamepadInput::kUp, kYUp, GamepadInput::kDown, kYDown);
  DecodeButtons();
}

// The low end wins when both ends have the same value. Only a value at neither end releases
// the axis; moving from one end to the other keeps the first end held.
void GamepadDecoder::DecodeAxis(uint8_t value, GamepadInput low, GamepadAxisValue lowValue,
                                GamepadInput high, GamepadAxisValue highValue) {
  if (value == state.AxisValues[lowValue]) {
    Input(low).Active = 1;
  } else if (value == state.AxisValues[highValue]) {
    Input(high).Active = 1;
  } else {
    Input(low).Held = 0;
    Input(high).Held = 0;
  }
}

// A button is pressed when every bit of its mask is set in the button word.
void GamepadDecoder::DecodeButtons() {
  for (uint8_t i = kFirstGamepadButton; i < kGamepadInputCount; ++i) {
    uint16_t mask = state.ButtonMasks[i - kFirstGamepadButton];
    bool pressed = (state.PadButtons & mask) == mask;
    GamepadInputState& entry = state.GamepadState[i];
    entry.Held = (entry.Active != 0 && pressed) ? 1 : 0;
    entry.Active = pressed ? 1 : 0;
  }
}
