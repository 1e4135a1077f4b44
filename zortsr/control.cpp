// The control interrupt 0F6h: the seven functions and their answers when nothing is configured.
#include "zortsr/control.h"

#include "zortsr/task.h"  // kGamepadPort

namespace {

// A far address of `data` whose offset is 1 to 16, never 0: a caller takes DX = 0 after
// GetGamepadData as "no gamepad", so the state block's offset must not be 0.
FarPtr NonZeroOffsetAddress(const void* data) {
  const uint32_t linear = FarLinear(PcFarAddressOf(data));
  FarPtr address{uint16_t(linear & 0xF), uint16_t(linear >> 4)};
  if (address.offset == 0) {
    address.offset = 16;
    --address.segment;
  }
  return address;
}

}  // namespace

void ControlInterrupt::InstallControlInterrupt() {
  SavedControlVector = PcGetVector(kControlVector);
  PcSetVector(kControlVector, PcHandlerEntry(&ControlInterrupt::Handler, this));
}

void ControlInterrupt::RestoreControlVector() {
  PcSetVector(kControlVector, SavedControlVector);
}

// The platform enters a handler with interrupts disabled and returns with the caller's flags;
// nothing below enables them (the serial writes poll the transmitter), so the whole call is one
// section that no interrupt, the background task's included, can enter.
void ControlInterrupt::Handler(void* context, Regs& regs) {
  static_cast<ControlInterrupt*>(context)->Dispatch(regs);
}

void ControlInterrupt::Dispatch(Regs& regs) {
  const bool lcd = config_.LcdConfigured != 0;
  const bool gamepad = config_.GamepadConfigured != 0;
  switch (regs.ax) {  // all 16 bits: AH must be 0
    case kGetLcdSize:
      if (lcd)
        GetLcdSize(regs);
      else
        regs.dx = 0;  // no LCD
      return;
    case kClearLcd:
      if (lcd) lcd_.LcdClear();
      return;
    case kGotoLcd:
      if (lcd) GotoLcd(regs);
      return;
    case kSendLcdByte:
      if (lcd) SendLcdByte(regs);
      return;
    case kWriteLcdText:
      if (lcd) WriteLcdText(regs);
      return;
    case kGetGamepadData:
      if (gamepad)
        GetGamepadData(regs);
      else
        regs.dx = 0;  // no gamepad; AX, BX and CX stay
      return;
    case kPollGamepad:
      if (gamepad) PollGamepad();
      return;
    default:
      return;
  }
}

// DL = columns, DH = rows.
void ControlInterrupt::GetLcdSize(Regs& regs) {
  regs.dx = MakeWord(config_.lcd.LcdHeight, config_.lcd.LcdWidth);
}

// DL = column, DH = row, both from 1.
void ControlInterrupt::GotoLcd(const Regs& regs) {
  lcd_.LcdGoto(LowByte(regs.dx), HighByte(regs.dx));
}

// DH = the byte, sent as it is.
void ControlInterrupt::SendLcdByte(const Regs& regs) {
  uart_.UartWriteByte(kLcdPort, HighByte(regs.dx));
}

// CX:DX = a length byte followed by the characters. The title slot is the buffer; emptying it
// afterwards makes the renderers draw the title lines again.
void ControlInterrupt::WriteLcdText(const Regs& regs) {
  uint8_t length = PcPeekByte(regs.cx, regs.dx);
  if (length > kControlTextLength) length = kControlTextLength;
  SlotText& title = screen_.TrackTitle;
  title.Clear();
  for (uint8_t i = 1; i <= length; ++i) {
    title.Append(char(PcPeekByte(regs.cx, uint16_t(regs.dx + i))));
  }
  lcd_.LcdSendText(title.View());
  title.Clear();
}

// AX:BX = the packet block, CX:DX = the state block, both the decoder's own variables.
void ControlInterrupt::GetGamepadData(Regs& regs) {
  const FarPtr packet = NonZeroOffsetAddress(&gamepad_.state.NewPacket);
  const FarPtr state = NonZeroOffsetAddress(&gamepad_.state);
  regs.ax = packet.segment;
  regs.bx = packet.offset;
  regs.cx = state.segment;
  regs.dx = state.offset;
}

// What the background task's input phase does with the adapter: every waiting byte into the
// decoder's buffer (those beyond its 255 are dropped), then one decoding.
void ControlInterrupt::PollGamepad() {
  uint8_t byte = 0;
  while (uart_.UartReadByte(kGamepadPort, byte)) gamepad_.AppendGamepadByte(byte);
  gamepad_.DecodeGamepad();
}
