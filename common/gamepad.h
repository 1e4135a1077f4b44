// Decoder of the gamepad adapter's packets into the states of the pad's fourteen inputs.
#pragma once

#include <cstddef>  // offsetof
#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/config_records.h"  // kGamepadAxisValueCount, kGamepadButtonCount

// The inputs in the order of the state entries.
enum class GamepadInput : uint8_t {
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
constexpr uint8_t kGamepadInputCount = 14;
constexpr uint8_t kFirstGamepadButton = uint8_t(GamepadInput::kPrevTrack);

// A packet: "JOY", x, y, eight unread bytes, button word low and high, two unread bytes, LF.
constexpr uint8_t kGamepadPacketLength = 18;
constexpr uint8_t kGamepadPacketX = 4;  // positions counted from 1
constexpr uint8_t kGamepadPacketY = 5;
constexpr uint8_t kGamepadPacketButtonsLow = 14;
constexpr uint8_t kGamepadPacketButtonsHigh = 15;
// A marker found beyond this position is dropped with the whole buffer.
constexpr uint8_t kGamepadLastMarkerPosition = 238;

// Active: the latest packet shows the input. Held: it was already active before the latest
// decoding and has not been released since. A new press is Active 1 with Held 0.
struct GamepadInputState {
  uint8_t Active;
  uint8_t Held;
};

// The decoder's variables, byte for byte as the control interrupt hands them out: the state
// block is the whole record, the packet block starts at NewPacket. Every field falls on its
// natural alignment, so the layout needs no packing; the asserts below hold it.
struct GamepadDecoderState {
  GamepadInputState GamepadState[kGamepadInputCount];  // +0   indexed by GamepadInput
  uint16_t ButtonMasks[kGamepadButtonCount];           // +28  inputs PrevTrack to Start
  uint8_t AxisValues[kGamepadAxisValueCount];          // +48  XNONE XLEFT XRIGHT YNONE YUP YDOWN
  BoundedString<255> GamepadRxBuffer;                  // +54  received bytes not yet decoded
  uint8_t NewPacket;                                   // +310 1 when a packet was decoded
  uint8_t PadX;                                        // +311 of the latest packet
  uint8_t PadY;                                        // +312
  uint8_t reserved;                                    // +313 always 0
  uint16_t PadButtons;                                 // +314
};

static_assert(offsetof(GamepadDecoderState, GamepadState) == 0);
static_assert(offsetof(GamepadDecoderState, ButtonMasks) == 28);
static_assert(offsetof(GamepadDecoderState, AxisValues) == 48);
static_assert(offsetof(GamepadDecoderState, GamepadRxBuffer) == 54);
static_assert(offsetof(GamepadDecoderState, NewPacket) == 310);
static_assert(offsetof(GamepadDecoderState, PadX) == 311);
static_assert(offsetof(GamepadDecoderState, PadY) == 312);
static_assert(offsetof(GamepadDecoderState, reserved) == 313);
static_assert(offsetof(GamepadDecoderState, PadButtons) == 314);
static_assert(sizeof(GamepadDecoderState) == 316);

// One decoder per program run. Its caller appends the received bytes and then decodes; its
// configuration loader fills ButtonMasks and AxisValues; readers read the state and may clear
// NewPacket.
class GamepadDecoder {
 public:
  GamepadDecoderState state{};

  // Clears Active and Held of every input and empties the buffer; the latest packet's values
  // and NewPacket stay.
  void ResetGamepad();
  // Marks every active input as held, then decodes every complete packet in the buffer.
  void DecodeGamepad();
  // Appends a received byte; a byte beyond the buffer's 255 is dropped (false).
  bool AppendGamepadByte(uint8_t byte) { return state.GamepadRxBuffer.Append(char(byte)); }

  GamepadInputState& Input(GamepadInput input) { return state.GamepadState[uint8_t(input)]; }

 private:
  bool AlignBufferOnMarker();
  void DecodePacket();
  void DecodeAxis(uint8_t value, GamepadInput low, GamepadAxisValue lowValue, GamepadInput high,
                  GamepadAxisValue highValue);
  void DecodeButtons();
};
