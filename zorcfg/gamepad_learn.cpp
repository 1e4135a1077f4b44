// Gamepad learning: opens the adapter on port 2, reads its packets itself and walks through the
// resting values, the stick directions and the buttons, writing each question and answer.
#include "zorcfg/gamepad_learn.h"

#include <cstring>  // memcmp

#include "common/gamepad.h"       // packet length and byte positions
#include "common/gamepad_line.h"  // OpenGamepadLine, kGamepadPort
#include "common/keyboard.h"      // KeyWaiting, ReadKey
#include "pc/pc.h"                // PcWrite, PcClearScreen, ports
#include "pc/pic_regs.h"          // the interrupt controllers' mask registers
#include "pc/uart_regs.h"         // UART register offsets and bits
#include "zorcfg/form.h"          // DecimalText
#include "zorcfg/ui.h"            // kKeyEsc

namespace {

constexpr char kMarker[] = "JOY";
constexpr uint8_t kMarkerLength = 3;
constexpr char kPacketEnd = 0x0A;  // the last byte of every packet

constexpr const char* kFirstPrompt = "Press and release any button: ";
constexpr const char* kLeftPrompt = "Press and release the Left-Axis / Rewind: ";

constexpr const char* kButtonPrompts[kGamepadButtonCount] = {
    "Press and release the Left / Prev Track button: ",
    "Press and release the Right / Next Track button: ",
    "Press and release the the Up / Stop button: ",
    "Press and release the Down / Play button: ",
    "Press and release the top-left trigger / Prev Disc: ",
    "Press and release the top-right trigger / Next Disc: ",
    "Press and release the bottom-left trigger / Prev Dir: ",
    "Press and release the buttom-right trigger / Next Dir: ",
    "Press and release the Select / Shift button: ",
    "Press and release the Start / Pause button: "};

void Write(const char* text) {
  PcWrite(View(text));
}

void WriteNumber(uint16_t value) {
  PcWrite(DecimalText(value).View());
}

void EndLine() {
  Write("\r\n");
}

// Position (from 1) of the first marker in `buffer`, 0 when there is none.
uint8_t FindMarker(const BoundedString<255>& buffer) {
  for (uint16_t position = 1; position + kMarkerLength - 1 <= buffer.length; ++position) {
    if (memcmp(buffer.cells + position - 1, kMarker, kMarkerLength) == 0) return uint8_t(position);
  }
  return 0;
}

}  // namespace

struct GamepadLearning::AxisStage {
  bool onX;                // the direction moves the x axis, else the y axis
  uint8_t learned;         // the definition's value that it fills
  uint8_t resting;         // the value it must differ from
  uint8_t other;           // and the axis's first direction (or the resting value again)
  const char* label;       // written before the learned value
  const char* nextPrompt;  // the question of the following stage
};

const GamepadLearning::AxisStage GamepadLearning::kAxisStages[4] = {
    {true, kXLeft, kXNone, kXNone,
     "x-Axis-Left=", "Press and release the Right-Axis / Fast Forward: "},
    {true, kXRight, kXNone, kXLeft, "x-Axis-Right=", "Press and release the Up-Axis: "},
    {false, kYUp, kYNone, kYNone, "y-Axis-Up=", "Press and release the Down-Axis: "},
    {false, kYDown, kYNone, kYUp, "y-Axis-Down=", kButtonPrompts[0]},
};

GamepadLearning::GamepadLearning(UartDriver& uart, GamepadDefinition& definition)
    : uart_(uart), definition_(definition) {}

bool GamepadLearning::LearnGamepad() {
  SavePortSettings();
  OpenGamepadLine(uart_, kHexOnUnpaced);
  StartAsking();
  while (lastKey_ != kKeyEsc && buttonIndex_ < kGamepadButtonCount) {
    ReceiveWaitingBytes();
    Reading reading;
    if (TakePacket(reading)) Step(reading);
    if (KeyWaiting()) lastKey_ = ReadKey();
  }
  uart_.UartDeactivate(kGamepadPort);  // the vector goes back as it was found
  RestorePortSettings();
  return lastKey_ != kKeyEsc;
}

void GamepadLearning::SavePortSettings() {
  const UartPortInfo& port = UartPortTable[kGamepadPort];
  saved_.interruptEnable = PcInPort(port.base + kUartIer);
  saved_.modemControl = PcInPort(port.base + kUartMcr);
  saved_.fifosEnabled = PcInPort(port.base + kUartIir) & kIirFifosEnabled;
  saved_.irqMasked = PcInPort(port.onSlave ? kPicSlaveMask : kPicMasterMask) & port.picMask;
}

// Releasing the port switched its interrupts off, its FIFO off and its IRQ masked: each goes back
// to what it was. A FIFO that was on is switched on with the control value every program here
// opens the adapter with.
void GamepadLearning::RestorePortSettings() {
  const UartPortInfo& port = UartPortTable[kGamepadPort];
  if (saved_.fifosEnabled != 0) PcOutPort(port.base + kUartFcr, kUartFifosOnTrigger14);
  PcOutPort(port.base + kUartMcr, saved_.modemControl);
  PcOutPort(port.base + kUartIer, saved_.interruptEnable);
  const uint16_t maskPort = port.onSlave ? kPicSlaveMask : kPicMasterMask;
  const uint8_t mask = uint8_t(PcInPort(maskPort) & ~port.picMask);
  PcOutPort(maskPort, uint8_t(mask | saved_.irqMasked));
}

void GamepadLearning::StartAsking() {
  received_.Clear();
  definition_.axisValues[kXLeft] = 0;
  definition_.axisValues[kXRight] = 0;
  definition_.axisValues[kYUp] = 0;
  definition_.axisValues[kYDown] = 0;
  stage_ = Stage::kReleased;
  count_ = 0;
  buttonIndex_ = 0;
  lastKey_ = 0;
  // The window is the whole rectangle the caller opened, so its frame is cleared as well.
  PcClearScreen();
  Write(kFirstPrompt);
}

void GamepadLearning::ReceiveWaitingBytes() {
  uint8_t byte;
  while (uart_.UartReadByte(kGamepadPort, byte)) received_.Append(char(byte));
}

// Takes the packet that starts at the first marker. Data that cannot belong to a packet is
// discarded here, or it would fill the buffer and learning would wait forever: bytes before the
// marker go, without a marker everything but the last two bytes (which may begin one) goes, and
// a marker whose 18th byte is not a line feed is dropped so that the search starts again behind
// it.
bool GamepadLearning::TakePacket(Reading& reading) {
  const uint8_t marker = FindMarker(received_);
  if (marker == 0) {
    if (received_.length > kMarkerLength - 1) {
      received_.Delete(1, uint8_t(received_.length - (kMarkerLength - 1)));
    }
    return false;
  }
  if (marker > 1) received_.Delete(1, uint8_t(marker - 1));
  if (received_.length < kGamepadPacketLength) return false;
  if (received_.At(kGamepadPacketLength) != kPacketEnd) {
    received_.Delete(1, 1);
    return false;
  }
  reading.x = uint8_t(received_.At(kGamepadPacketX));
  reading.y = uint8_t(received_.At(kGamepadPacketY));
  reading.buttons = MakeWord(uint8_t(received_.At(kGamepadPacketButtonsHigh)),
                             uint8_t(received_.At(kGamepadPacketButtonsLow)));
  received_.Delete(1, kGamepadPacketLength);
  return true;
}

void GamepadLearning::Step(const Reading& reading) {
  switch (stage_) {
    case Stage::kReleased:
      RestingStep(reading);
      return;
    case Stage::kButtons:
      ButtonStep(reading.buttons);
      return;
    default:
      AxisStep(kAxisStages[uint8_t(stage_) - uint8_t(Stage::kLeft)], reading);
  }
}

// The first packet comes from pressing a button, the second from letting it go: that one shows
// the stick at rest.
void GamepadLearning::RestingStep(const Reading& reading) {
  if (++count_ < 2) return;
  definition_.axisValues[kXNone] = reading.x;
  definition_.axisValues[kYNone] = reading.y;
  Write("x-Axis-Released=");
  WriteNumber(reading.x);
  Write(" y-Axis-Released=");
  WriteNumber(reading.y);
  EndLine();
  NextStage(kLeftPrompt);
}

// The first packet that shows the stick away from rest (and away from the axis's first
// direction) records the direction; the packet after it, the release, moves on.
void GamepadLearning::AxisStep(const AxisStage& stage, const Reading& reading) {
  if (count_ > 0) {
    NextStage(stage.nextPrompt);
    return;
  }
  const uint8_t value = stage.onX ? reading.x : reading.y;
  uint16_t* values = definition_.axisValues;
  if (value == values[stage.resting] || value == values[stage.other]) return;
  values[stage.learned] = value;
  Write(stage.label);
  WriteNumber(value);
  EndLine();
  count_ = 1;
}

// A button word of 0, or one that an earlier button already gave, is not taken: the question
// stays until another button is pressed.
void GamepadLearning::ButtonStep(uint16_t buttons) {
  if (count_ > 0) {
    ++buttonIndex_;
    count_ = 0;
    if (buttonIndex_ < kGamepadButtonCount) Write(kButtonPrompts[buttonIndex_]);
    return;
  }
  if (buttons == 0 || ButtonWordTaken(buttons)) return;
  definition_.buttonMasks[buttonIndex_] = buttons;
  WriteNumber(buttons);
  EndLine();
  count_ = 1;
}

bool GamepadLearning::ButtonWordTaken(uint16_t buttons) const {
  for (uint8_t i = 0; i < buttonIndex_; ++i) {
    if (definition_.buttonMasks[i] == buttons) return true;
  }
  return false;
}

void GamepadLearning::NextStage(const char* prompt) {
  Write(prompt);
  count_ = 0;
  stage_ = Stage(uint8_t(stage_) + 1);
}
