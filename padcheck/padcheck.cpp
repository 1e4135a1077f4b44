// PADCHECK: the adapter's start-up, the display loop and the end on Esc.
#include "padcheck/padcheck.h"

#include "common/hex.h"                // WordToHex
#include "common/keyboard.h"           // KeyWaiting, ReadKey
#include "common/text_output.h"        // WriteText, WriteDecimal
#include "padcheck/padcheck_config.h"  // ReadGamepadSettings
#include "pc/bios_data.h"              // kBiosDataSegment, kBdaTickCount
#include "pc/pc.h"                     // console, PcPeekByte

namespace {

constexpr uint8_t kAdapterPort = 2;
constexpr int32_t kAdapterBaud = 9600;
constexpr uint8_t kNoParity = 0;
constexpr uint8_t kDataBits = 8;
constexpr uint8_t kStopBits = 1;
constexpr uint16_t kRingSize = 256;
constexpr uint8_t kFifoControl = 0xC7;  // FIFOs on and cleared, receive trigger at 14 bytes

// "HEX ON" and a carriage return start the adapter's packets; two timer ticks follow each
// character.
constexpr uint8_t kStartCommand[] = {0x48, 0x45, 0x58, 0x20, 0x4F, 0x4E, 0x0D};
constexpr uint8_t kTicksPerCommandByte = 2;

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

// A tick wait ends when the low byte of the BIOS tick count has changed.
void WaitTicks(uint8_t ticks) {
  for (uint8_t i = 0; i < ticks; ++i) {
    const uint8_t start = PcPeekByte(kBiosDataSegment, kBdaTickCount);
    while (PcPeekByte(kBiosDataSegment, kBdaTickCount) == start) {
    }
  }
}

}  // namespace

void Padcheck::Main() {
  ReadGamepadSettings(gamepad_.state);
  uart_.UartInitialise();  // a fatal end deactivates the port through the clean-up chain
  OpenAdapter();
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

void Padcheck::OpenAdapter() {
  uart_.UartSetup(kAdapterPort, kAdapterBaud, kNoParity, kDataBits, kStopBits);
  uart_.UartActivate(kAdapterPort, kRingSize, kFifoControl);
  uart_.UartDtrOn(kAdapterPort);
  uart_.UartRtsOn(kAdapterPort);
  SendStartCommand();
  DiscardReceived();
}

void Padcheck::SendStartCommand() {
  for (uint8_t byte : kStartCommand) {
    uart_.UartWriteByte(kAdapterPort, byte);
    WaitTicks(kTicksPerCommandByte);
  }
}

// Whatever the adapter said while it was being started is not a packet to show.
void Padcheck::DiscardReceived() {
  uint8_t byte = 0;
  while (uart_.UartReadByte(kAdapterPort, byte)) {
  }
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
  while (uart_.UartReadByte(kAdapterPort, byte)) gamepad_.AppendGamepadByte(byte);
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
  uart_.UartDeactivate(kAdapterPort);
}
