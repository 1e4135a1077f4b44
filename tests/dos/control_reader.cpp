// CTLREAD: each call of 0F6h and its answer as a line of text:
//   F1 DX=0414                      the LCD's columns (DL) and rows (DH)
//   F0101 KEPT / F0101 CHANGED      a code outside the table keeps every register
//   F16 MASKS 0001 ... AXES FF ...  the state block's button masks and axis bytes
//   F17 PLAY n/n BUTTONS xxxx X xx Y xx   the Play entry (Active/Held) and the packet block
// Function 17 is called once a packet of the adapter has been decoded (its test presses Play
// when it sees the LCD text), or after a limit of timer ticks when none comes.
#include "tests/dos/control_reader.h"

#include "common/hex.h"          // ByteToHex, WordToHex
#include "common/text_output.h"  // WriteText, WriteDecimal
#include "pc/bios_data.h"        // kBdaTickCount: the low word of the tick count

namespace {

constexpr uint8_t kControlInterrupt = 0xF6;
constexpr uint16_t kGetLcdSize = 1, kClearLcd = 2, kGotoLcd = 3, kSendLcdByte = 4;
constexpr uint16_t kWriteLcdText = 5, kGetGamepadData = 16, kPollGamepad = 17;
// The state block: 14 entries of Active and Held, then ten button masks, then six axis bytes.
constexpr uint16_t kPlayEntry = 7 * 2, kMasksOffset = 28, kAxesOffset = 48;
constexpr uint16_t kPacketNew = 0, kPacketButtons = 4, kPacketX = 1, kPacketY = 2;
// How long a packet may take to come (a loaded host slows the emulator down), and the ticks
// after it in which the background task decodes again and marks the press held.
constexpr uint16_t kPacketLimitTicks = 364;  // about 20 seconds
constexpr uint16_t kTaskDecodingTicks = 18;

uint8_t PeekAt(FarPtr block, uint16_t offset) {
  return PcPeekByte(block.segment, uint16_t(block.offset + offset));
}

uint16_t PeekWordAt(FarPtr block, uint16_t offset) {
  return PcPeekWord(block.segment, uint16_t(block.offset + offset));
}

uint16_t TickCount() {
  return PcPeekWord(kBiosDataSegment, kBdaTickCount);
}

void WaitTicks(uint16_t ticks) {
  const uint16_t start = TickCount();
  while (uint16_t(TickCount() - start) < ticks) {
  }
}

uint8_t lcdText[] = {12, 'F', 'r', 'o', 'm', ' ', 'C', 'T', 'L', 'R', 'E', 'A', 'D'};

}  // namespace

Regs ControlReader::Marked(uint16_t function) const {
  Regs regs{};
  regs.ax = function;
  regs.bx = 0x1111;
  regs.cx = 0x2222;
  regs.dx = 0x3333;
  regs.si = 0x4444;
  regs.di = 0x5555;
  regs.bp = 0x6666;
  regs.ds = dataSegment_;
  regs.es = dataSegment_;
  return regs;
}

bool ControlReader::OnlyChanged(const Regs& before, const Regs& after, bool ax, bool bx, bool cx,
                                bool dx) {
  return (ax || after.ax == before.ax) && (bx || after.bx == before.bx) &&
         (cx || after.cx == before.cx) && (dx || after.dx == before.dx) && after.si == before.si &&
         after.di == before.di && after.bp == before.bp && after.ds == before.ds &&
         after.es == before.es;
}

void ControlReader::ReportSize() {
  const Regs before = Marked(kGetLcdSize);
  Regs regs = before;
  PcInterrupt(kControlInterrupt, regs);
  WriteText("F1 DX=");
  WriteText(WordToHex(regs.dx).View());
  WriteText(OnlyChanged(before, regs, false, false, false, true) ? " OTHERS KEPT\r\n"
                                                                 : " OTHERS CHANGED\r\n");
}

void ControlReader::ReportUnknown(uint16_t function) {
  const Regs before = Marked(function);
  Regs regs = before;
  PcInterrupt(kControlInterrupt, regs);
  WriteText("F");
  WriteText(WordToHex(function).View());
  WriteText(OnlyChanged(before, regs, false, false, false, false) ? " KEPT\r\n" : " CHANGED\r\n");
}

// Clear, then "From CTLREAD" at column 1 of row 2 and a '!' sent after it.
void ControlReader::WriteOnLcd() {
  Regs regs = Marked(kClearLcd);
  PcInterrupt(kControlInterrupt, regs);
  regs = Marked(kGotoLcd);
  regs.dx = 0x0201;  // DH row 2, DL column 1
  PcInterrupt(kControlInterrupt, regs);
  regs = Marked(kWriteLcdText);
  const FarPtr text = PcFarAddressOf(lcdText);
  regs.cx = text.segment;
  regs.dx = text.offset;
  PcInterrupt(kControlInterrupt, regs);
  regs = Marked(kSendLcdByte);
  regs.dx = uint16_t('!' << 8);  // DH: the byte
  PcInterrupt(kControlInterrupt, regs);
  WriteText("F2 F3 F5 F4 SENT\r\n");
}

void ControlReader::ReportGamepadBlocks() {
  const Regs before = Marked(kGetGamepadData);
  Regs regs = before;
  PcInterrupt(kControlInterrupt, regs);
  packet_ = FarPtr{regs.bx, regs.ax};
  state_ = FarPtr{regs.dx, regs.cx};
  WriteText("F16 MASKS");
  for (uint16_t i = 0; i < 10; ++i) {
    WriteText(" ");
    WriteText(WordToHex(PeekWordAt(state_, uint16_t(kMasksOffset + 2 * i))).View());
  }
  WriteText(" AXES");
  for (uint16_t i = 0; i < 6; ++i) {
    WriteText(" ");
    WriteText(ByteToHex(PeekAt(state_, uint16_t(kAxesOffset + i))).View());
  }
  WriteText(OnlyChanged(before, regs, true, true, true, true) ? " OTHERS KEPT\r\n"
                                                              : " OTHERS CHANGED\r\n");
}

void ControlReader::AwaitPacket() {
  const uint16_t start = TickCount();
  while (PeekAt(packet_, kPacketNew) == 0 && uint16_t(TickCount() - start) < kPacketLimitTicks) {
  }
  WaitTicks(kTaskDecodingTicks);
}

void ControlReader::ReportPoll() {
  Regs regs = Marked(kPollGamepad);
  PcInterrupt(kControlInterrupt, regs);
  WriteText("F17 PLAY ");
  WriteDecimal(PeekAt(state_, kPlayEntry));
  WriteText("/");
  WriteDecimal(PeekAt(state_, kPlayEntry + 1));
  WriteText(" BUTTONS ");
  WriteText(WordToHex(PeekWordAt(packet_, kPacketButtons)).View());
  WriteText(" X ");
  WriteText(ByteToHex(PeekAt(packet_, kPacketX)).View());
  WriteText(" Y ");
  WriteText(ByteToHex(PeekAt(packet_, kPacketY)).View());
  WriteText("\r\n");
}

void ControlReader::Main() {
  dataSegment_ = PcFarAddressOf(this).segment;
  ReportSize();
  static const uint16_t kUnknown[] = {0x0000, 0x0101, 0x0006, 0x000F, 0x0012};
  for (const uint16_t function : kUnknown) ReportUnknown(function);
  WriteOnLcd();
  ReportGamepadBlocks();
  AwaitPacket();
  ReportPoll();
}
