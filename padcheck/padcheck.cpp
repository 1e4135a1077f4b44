// PADCHECK: the adapter's start-up, the display loop and the end on Esc.
#include "padcheck/padcheck.h"

#include "common/gamepad_line.h"       // OpenGamepadLine, kGamepadPort
#include "common/hex.h"                // WordToHex
#include "common/keyboard.h"           // KeyWaiting, ReadKey
#include "common/text_output.h"        // WriteText, WriteDecimal
#include "padcheck/padcheck_config.h"  // ReadGamepadSettings
#include "pc/pc.h"                     // console

namespace {

constexpr uint16_t kEscKey = 0x011B;
constexpr uint16_t kPassDelayMs = 150;

constexpr uint8_t kFirstInputRow = 3;
constexpr uint8_t kPacketRow = 24;
constexpr uint8_t kYColumn = 12;
constexpr uint8_t kButtonColumn = 24;

// Indexed by GamepadInput; each exactly 10 characters.
constexpr const char* kInputLabels[kGamepadInputCount] = {
    "Left Axis ", "Right Axis", "Up Axis   ", "Down Axis ", "Prev Track",
    "Next Track", "Stop      ", "Play      ", "Prev Disc ", "Next Disc ",
    "Prev Dir  ", "Next Dir  ", "Select    ", "Start     "};

}  // namespace

void Padcheck::Main() {
  ReadGamepadSettings(gamepad_.state);
  uart_.UartInitialise();  // a fatal end deactivates the port through the clean-up chain
  OpenGamepadLine(uart_, kHexOnPaced);
  gamepad_.ResetGamepad();
  ShowTitle();
  while (LastKey != kEscKey) {
    ReadKeyIfWaiting();
    ReceiveBytes();
    ShowPacketValues();  // still the previous pass's decoding
    gamepad_.DecodeGamepad();
    ShowInputs();
    PcDelayMs(kPassDelayMs);
  }
  gamepad_.ResetGamepad();
  CloseAdapter();
}

void Padcheck::ShowTitle() {
  PcClearScreen();
  WriteText("Gamepad Tester");
  WriteText("\r\n\r\n");
}

// Every key is read; only Esc means anything.
void Padcheck::ReadKeyIfWaiting() {
  if (KeyWaiting()) LastKey = ReadKey();
}

// A byte beyond the buffer's 255 is dropped by the decoder.
void Padcheck::ReceiveBytes() {
  uint8_t byte = 0;
  while (uart_.UartReadByte(kGamepadPort, byte)) gamepad_.AppendGamepadByte(byte);
}

void Padcheck::ShowPacketValues() {
  const GamepadDecoderState& state = gamepad_.state;
  PcGotoXY(1, kPacketRow);
  PcClearToLineEnd();
  WriteText("x-axis:");
  WriteDecimal(state.PadX);
  PcGotoXY(kYColumn, kPacketRow);
  WriteText(" y-axis:");
  WriteDecimal(state.PadY);
  PcGotoXY(kButtonColumn, kPacketRow);
  WriteText(" button:");
  WriteText(WordToHex(state.PadButtons).View());
}

// One row per input: its label, " : ", "x " when active, "s" when held.
void Padcheck::ShowInputs() {
  for (uint8_t i = 0; i < kGamepadInputCount; ++i) {
    const GamepadInputState& input = gamepad_.state.GamepadState[i];
    PcGotoXY(1, uint8_t(kFirstInputRow + i));
    WriteText(kInputLabels[i]);
    WriteText(" : ");
    WriteText(input.Active ? "x " : "  ");
    WriteText(input.Held ? "s" : " ");
  }
}

void Padcheck::CloseAdapter() {
  uart_.UartDeactivate(kGamepadPort);
}
