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

// The decoder serves two readers, each with its own view of the fourteen inputs: the state block
// (the front end through the control interrupt, PADCHECK) and the resident program's task. A
// reader's decoding marks as held only what that reader has been shown, so neither reader takes
// a new press away from the other, and a press that the adapter reported in any packet shows as
// a new press once to each reader, also when it was released before the reader decoded.
enum class GamepadReader : uint8_t { kStateBlock, kTask };

// One decoder per program run. Its caller appends the received bytes and then decodes; its
// configuration loader fills ButtonMasks and AxisValues; readers read the state and may clear
// NewPacket. The inputs' entries are the decoder's own to write: a decoding rewrites only the
// entries whose input it changed.
class GamepadDecoder {
 public:
  GamepadDecoderState state{};

  // Clears Active and Held of every input in both views and empties the buffer; the latest
  // packet's values and NewPacket stay.
  void ResetGamepad();
  // The state block's decoding: marks held the inputs that the block showed active after its
  // previous decoding and are still pressed, then decodes every complete packet in the buffer.
  void DecodeGamepad() { DecodeGamepadFor(GamepadReader::kStateBlock); }
  // The same for the given reader's view. The task's decoding also lets the state block's new
  // presses go when no reader of the block has decoded for a whole run of the task since.
  void DecodeGamepadFor(GamepadReader reader);
  // Appends a received byte; a byte beyond the buffer's 255 is dropped (false).
  bool AppendGamepadByte(uint8_t byte) { return state.GamepadRxBuffer.Append(char(byte)); }

  // An input in the state block, and in the task's view.
  GamepadInputState& Input(GamepadInput input) { return state.GamepadState[uint8_t(input)]; }
  GamepadInputState& TaskInput(GamepadInput input) { return taskView_[uint8_t(input)]; }
  const GamepadInputState& TaskInput(GamepadInput input) const { return taskView_[uint8_t(input)]; }

  // The task's conditions: active, a new press (active, not held), held.
  bool PadActive(GamepadInput input) const { return TaskInput(input).Active == 1; }
  bool PadNewPress(GamepadInput input) const {
    return TaskInput(input).Active == 1 && TaskInput(input).Held == 0;
  }
  bool PadHeld(GamepadInput input) const { return TaskInput(input).Held == 1; }

 private:
  // A reader's view as bits (bit i: input i), the decoder's own record of it. Its entries, the
  // form its readers take, are written from it at the end of each decoding and by a reset.
  struct ViewBits {
    uint16_t active = 0;
    uint16_t held = 0;
    uint16_t shown = 0;  // active at the end of the reader's last decoding
  };
  ViewBits& BitsOf(GamepadReader reader) { return reader == GamepadReader::kTask ? task_ : block_; }
  void MarkShownAsHeld(ViewBits& view, uint16_t which) const;
  void ExpireUnseenBlockPresses();
  static uint16_t Unseen(const ViewBits& view);
  bool AlignBufferOnMarker();
  void DecodePacket();
  uint16_t DecodeAxis(uint8_t value, GamepadInput low, GamepadAxisValue lowValue, GamepadInput high,
                      GamepadAxisValue highValue);
  void ApplyPacket(ViewBits& view, uint16_t released) const;
  // Writes into a view's entries the inputs whose bits differ from `before`.
  static void Publish(GamepadInputState* entries, const ViewBits& view, const ViewBits& before);

  GamepadInputState taskView_[kGamepadInputCount]{};
  ViewBits block_;
  ViewBits task_;
  uint16_t pressed_ = 0;      // bit i: the latest packet shows input i
  uint16_t blockUnseen_ = 0;  // the block's new presses at the task's last decoding
};
