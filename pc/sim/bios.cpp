// The simulated PC's BIOS: power-on state, timer, keyboard, video and disk services.
#include "pc/sim/bios.h"

#include <cstring>

#include "pc/bios_data.h"
#include "pc/pic_regs.h"
#include "pc/sim/console.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/pic8259.h"

namespace sim {

namespace {

constexpr uint32_t kPitHz = 1193182;  // the timer chip's input clock
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr Nanos kBiosCallCost = 5 * kMicrosecond;

uint32_t Bda(uint16_t offset) {
  return uint32_t(kBiosDataSegment) * 16 + offset;
}

// Where the keyboard buffer lies: the offsets of its first slot and of the end just past its last.
constexpr uint16_t kBdaKeyBufferStartPointer = 0x80;
constexpr uint16_t kBdaKeyBufferEndPointer = 0x82;

// Bit 5 of the CGA and MDA mode-control registers selects blinking for attribute bit 7.
constexpr uint8_t kModeControlBlink = 0x20;

}  // namespace

Bios::Bios(Machine& machine) : machine_(machine) {}

Nanos Bios::TickTime(uint64_t tick) const {
  return Nanos((unsigned __int128)tick * 65536u * kSecond / kPitHz);
}

uint32_t Bios::Ticks() const {
  return uint32_t(machine_.ReadWord(Bda(kBdaTickCount)) |
                  (uint32_t(machine_.ReadWord(Bda(kBdaTickCount + 2))) << 16));
}

void Bios::PowerOn() {
  // Every vector starts at a handler that returns at once, as a BIOS fills its table.
  const FarPtr nothing = machine_.EntryFor(&Bios::ReturnAtOnce, this, 0);
  for (int vector = 0; vector < 256; ++vector) machine_.SetVector(uint8_t(vector), nothing);
  for (uint8_t irq = 0; irq < 16; ++irq) {
    unexpected_[irq] = UnexpectedIrq{this, irq};
    machine_.SetVector(VectorOfIrq(irq),
                       machine_.EntryFor(&Bios::UnexpectedInterrupt, &unexpected_[irq], 0));
  }
  machine_.SetVector(0x08, machine_.EntryFor(&Bios::Timer, this, 0));
  machine_.SetVector(0x09, machine_.EntryFor(&Bios::KeyboardIrq, this, 0));
  machine_.SetVector(0x10, machine_.EntryFor(&Bios::Video, this, 0));
  machine_.SetVector(0x13, machine_.EntryFor(&Bios::Disk, this, 0));
  machine_.SetVector(0x16, machine_.EntryFor(&Bios::KeyboardService, this, 0));
  // Vectors no one owns on a plain PC read 0000:0000, as the control interrupt's does.
  for (int vector = 0x60; vector < 0x70; ++vector) machine_.SetVector(uint8_t(vector), {0, 0});
  for (int vector = 0xF0; vector < 0x100; ++vector) machine_.SetVector(uint8_t(vector), {0, 0});

  static constexpr uint16_t kSerialBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  for (int i = 0; i < 4; ++i)
    machine_.WriteWord(Bda(uint16_t(kBdaSerialBase + 2 * i)), kSerialBases[i]);
  // Equipment word: four serial ports (bits 11-9), 80x25 colour start-up mode (bits 5-4 = 10b).
  machine_.WriteWord(Bda(kBdaEquipment), 0x0820);
  machine_.WriteWord(Bda(offsetof(BiosDataArea, memoryKb)), 640);
  machine_.WriteWord(Bda(kBdaKeyHead), kBdaKeyBufferStart);
  machine_.WriteWord(Bda(kBdaKeyTail), kBdaKeyBufferStart);
  machine_.WriteWord(Bda(kBdaKeyBufferStartPointer), kBdaKeyBufferStart);
  machine_.WriteWord(Bda(kBdaKeyBufferEndPointer), uint16_t(kBdaKeyBufferLast + 2));
  SetTextMode(3);
  ScheduleTick();
}

void Bios::SetAdapter(VideoAdapter adapter) {
  adapter_ = adapter;
  uint16_t equipment = machine_.ReadWord(Bda(kBdaEquipment));
  equipment = uint16_t((equipment & ~0x0030) | (adapter == VideoAdapter::kMda ? 0x0030 : 0x0020));
  machine_.WriteWord(Bda(kBdaEquipment), equipment);
  SetTextMode(adapter == VideoAdapter::kMda ? 7 : 3);
}

void Bios::SetTextMode(uint8_t mode, bool rows50) {
  const uint8_t rows = rows50 ? 50 : 25;
  machine_.WriteByte(Bda(kBdaVideoMode), mode);
  machine_.WriteWord(Bda(kBdaVideoColumns), 80);
  machine_.WriteWord(Bda(offsetof(BiosDataArea, videoPageSize)), uint16_t(80 * rows * 2));
  machine_.WriteWord(Bda(offsetof(BiosDataArea, videoPageOffset)), 0);
  for (int page = 0; page < 8; ++page) {
    machine_.WriteWord(Bda(uint16_t(offsetof(BiosDataArea, cursorPosition) + 2 * page)), 0);
  }
  machine_.WriteByte(Bda(offsetof(BiosDataArea, activePage)), 0);
  machine_.WriteWord(Bda(offsetof(BiosDataArea, crtcBase)), mode == 7 ? 0x3B4 : 0x3D4);
  lastModeControl_ = 0x29;  // 80-column text, video on, blink
  blink_ = true;
  machine_.WriteByte(Bda(offsetof(BiosDataArea, modeControl)), lastModeControl_);
  machine_.WriteByte(Bda(offsetof(BiosDataArea, videoRows)), uint8_t(rows - 1));
  machine_.WriteWord(Bda(offsetof(BiosDataArea, charHeight)), rows50 ? 8 : 16);
  // Every cell a space, light grey on black: one row made here and copied to each row.
  uint8_t blankRow[80 * 2];
  for (size_t i = 0; i < sizeof blankRow; i += 2) {
    blankRow[i] = ' ';
    blankRow[i + 1] = 0x07;
  }
  const uint16_t segment = mode == 7 ? kMonoTextSegment : kColorTextSegment;
  for (uint16_t row = 0; row < rows; ++row) {
    std::memcpy(machine_.At(segment, uint16_t(row * sizeof blankRow)), blankRow, sizeof blankRow);
  }
  machine_.NoteChange();
  machine_.Console().ResetWindow();
}

// ---- Timer: IRQ 0 from the timer chip at 1193182 / 65536 Hz ----

void Bios::ScheduleTick() {
  const Nanos rise = TickTime(nextTick_);
  const Nanos fall = rise + (TickTime(nextTick_ + 1) - rise) / 2;  // square wave output
  machine_.Schedule(rise, [this] { machine_.Pic().SetIrqLine(0, true); });
  machine_.Schedule(fall, [this] {
    machine_.Pic().SetIrqLine(0, false);
    ++nextTick_;
    ScheduleTick();
  });
}

void Bios::Timer(void* self, Regs& /*regs*/) {
  Bios& bios = *static_cast<Bios*>(self);
  Machine& m = bios.machine_;
  uint32_t ticks = bios.Ticks() + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    m.WriteByte(Bda(offsetof(BiosDataArea, midnight)), 1);
  }
  m.WriteWord(Bda(kBdaTickCount), uint16_t(ticks));
  m.WriteWord(Bda(kBdaTickCount + 2), uint16_t(ticks >> 16));
  Regs user{};
  m.RaiseInterrupt(0x1C, user);
  m.OutPort(kPicMasterCommand, kPicEndOfInterrupt);
}

// ---- Keyboard: IRQ 1 stores the keystroke word at the buffer's tail ----

// The buffer's bounds as 40:80h and 40:82h hold them: a program may move the buffer.
uint16_t Bios::KeyBufferStart() const {
  return machine_.ReadWord(Bda(kBdaKeyBufferStartPointer));
}
uint16_t Bios::KeyBufferEnd() const {
  return machine_.ReadWord(Bda(kBdaKeyBufferEndPointer));
}

uint16_t Bios::NextKeySlot(uint16_t offset) const {
  offset = uint16_t(offset + 2);
  return offset >= KeyBufferEnd() ? KeyBufferStart() : offset;
}

bool Bios::StoreKeystroke(uint16_t keystroke) {
  const uint16_t tail = machine_.ReadWord(Bda(kBdaKeyTail));
  const uint16_t next = NextKeySlot(tail);
  if (next == machine_.ReadWord(Bda(kBdaKeyHead))) return false;  // full: the BIOS beeps
  machine_.WriteWord(Bda(tail), keystroke);
  machine_.WriteWord(Bda(kBdaKeyTail), next);
  return true;
}

// A make code stores its keystroke; a break code or a prefix byte stores nothing.
void Bios::KeyboardIrq(void* self, Regs& /*regs*/) {
  Bios& bios = *static_cast<Bios*>(self);
  bios.machine_.Keyboard().ReadData();
  uint16_t keystroke = 0;
  if (bios.machine_.Keyboard().TakeKeystroke(keystroke)) bios.StoreKeystroke(keystroke);
  bios.machine_.OutPort(kPicMasterCommand, kPicEndOfInterrupt);
}

void Bios::KeyboardService(void* self, Regs& regs) {
  static_cast<Bios*>(self)->KeyboardFunction(regs);
}

namespace {

// Functions 00h and 01h serve programs written for the 83-key keyboard: an enhanced key comes in
// its old form. The grey keys lose their E0h character (48E0h becomes 4800h), keypad Enter and /
// get the scan codes of the main keys (E00Dh becomes 1C0Dh, E02Fh 352Fh). 10h and 11h hand out
// the word as stored.
uint16_t CompatibleKeystroke(uint16_t keystroke) {
  constexpr uint8_t kEnhanced = 0xE0;
  if (HighByte(keystroke) == kEnhanced) {
    return MakeWord(LowByte(keystroke) == '/' ? 0x35 : 0x1C, LowByte(keystroke));
  }
  if (LowByte(keystroke) == kEnhanced && HighByte(keystroke) != 0) {
    return MakeWord(HighByte(keystroke), 0);
  }
  return keystroke;
}

}  // namespace

void Bios::KeyboardFunction(Regs& regs) {
  machine_.Spend(kBiosCallCost);
  const uint8_t function = HighByte(regs.ax);
  const bool enhanced = function == 0x10 || function == 0x11;
  switch (function) {
    case 0x00:
    case 0x10: {  // wait for a keystroke, with interrupts on as the BIOS waits
      const bool was = machine_.InterruptsEnabled();
      machine_.SetInterruptsEnabled(true);
      while (machine_.ReadWord(Bda(kBdaKeyHead)) == machine_.ReadWord(Bda(kBdaKeyTail))) {
        machine_.Wait(kMicrosecond);  // only the keyboard interrupt moves the tail
      }
      machine_.SetInterruptsEnabled(was);
      const uint16_t head = machine_.ReadWord(Bda(kBdaKeyHead));
      const uint16_t keystroke = machine_.ReadWord(Bda(head));
      regs.ax = enhanced ? keystroke : CompatibleKeystroke(keystroke);
      machine_.WriteWord(Bda(kBdaKeyHead), NextKeySlot(head));
      return;
    }
    case 0x01:
    case 0x11: {  // keystroke waiting? ZF clear and AX = the keystroke when there is one
      machine_.ServedReadOnly();
      const uint16_t head = machine_.ReadWord(Bda(kBdaKeyHead));
      if (head == machine_.ReadWord(Bda(kBdaKeyTail))) {
        regs.flags |= kZeroFlag;
      } else {
        regs.flags &= uint16_t(~kZeroFlag);
        const uint16_t keystroke = machine_.ReadWord(Bda(head));
        regs.ax = enhanced ? keystroke : CompatibleKeystroke(keystroke);
      }
      return;
    }
    case 0x02:
      machine_.ServedReadOnly();
      SetLowByte(regs.ax, machine_.ReadByte(Bda(offsetof(BiosDataArea, keyboardFlags))));
      return;
    case 0x03:  // AL = 05h: typematic rate (BL) and delay (BH), sent on to the keyboard
      if (LowByte(regs.ax) == 0x05) {
        typematicRate_ = LowByte(regs.bx);
        typematicDelay_ = HighByte(regs.bx);
        machine_.Keyboard().SetTypematic(typematicRate_, typematicDelay_);
      }
      return;
    case 0x05:  // store a keystroke: AL 0 stored, 1 buffer full
      SetLowByte(regs.ax, StoreKeystroke(regs.cx) ? 0 : 1);
      return;
    default:
      return;
  }
}

// ---- Video ----

void Bios::Video(void* self, Regs& regs) {
  static_cast<Bios*>(self)->VideoFunction(regs);
}

void Bios::VideoFunction(Regs& regs) {
  machine_.Spend(kBiosCallCost);
  ++videoCalls_;
  Console& console = machine_.Console();
  const uint16_t cursorAt = uint16_t(offsetof(BiosDataArea, cursorPosition));
  switch (HighByte(regs.ax)) {
    case 0x00:
      SetTextMode(LowByte(regs.ax) & 0x7F);
      return;
    case 0x01:
      machine_.WriteWord(Bda(offsetof(BiosDataArea, cursorShape)), regs.cx);
      return;
    case 0x02:  // set cursor: DH row, DL column
      machine_.WriteWord(Bda(cursorAt), regs.dx);
      return;
    case 0x03:  // get cursor: DX position, CX shape
      regs.dx = machine_.ReadWord(Bda(cursorAt));
      regs.cx = machine_.ReadWord(Bda(offsetof(BiosDataArea, cursorShape)));
      return;
    case 0x0E: {  // teletype output
      const char c = char(LowByte(regs.ax));
      const uint8_t attribute = console.Attribute();
      console.SetAttribute(0x07);
      console.Write(TextView{&c, 1});
      console.SetAttribute(attribute);
      return;
    }
    case 0x0F:  // current mode: AL mode, AH columns, BH page
      SetLowByte(regs.ax, machine_.ReadByte(Bda(kBdaVideoMode)));
      SetHighByte(regs.ax, uint8_t(machine_.ReadWord(Bda(kBdaVideoColumns))));
      SetHighByte(regs.bx, 0);
      return;
    case 0x10:  // AL 03h: BL 0 turns blinking off (bright backgrounds), 1 on
      if (LowByte(regs.ax) == 0x03 && adapter_ == VideoAdapter::kVga)
        blink_ = LowByte(regs.bx) != 0;
      return;
    case 0x11:  // AL 12h: the 8x8 font, which gives 50 rows
      if (LowByte(regs.ax) == 0x12 && adapter_ == VideoAdapter::kVga) {
        SetTextMode(machine_.ReadByte(Bda(kBdaVideoMode)), true);
      }
      return;
    case 0x12:  // BL 10h: EGA information: BH 0 colour, BL 3 (256 KiB); unchanged without EGA
      if (LowByte(regs.bx) == 0x10 && adapter_ == VideoAdapter::kVga) {
        regs.bx = 0x0003;
        regs.cx = 0x0009;
      }
      return;
    default:
      return;
  }
}

uint8_t Bios::In(uint16_t /*port*/) {
  return 0xFF;
}  // the mode-control ports are write-only

void Bios::Out(uint16_t port, uint8_t value) {
  const bool ours = (port == 0x3D8 && adapter_ == VideoAdapter::kCga) ||
                    (port == 0x3B8 && adapter_ == VideoAdapter::kMda);
  ++modeControlWrites_;
  lastModeControl_ = value;
  if (ours) blink_ = (value & kModeControlBlink) != 0;
}

// ---- Disk and the vectors nobody uses ----

void Bios::Disk(void* self, Regs& regs) {
  static_cast<Bios*>(self)->machine_.Spend(kBiosCallCost);
  SetHighByte(regs.ax, 0);  // status: no error
  regs.flags &= uint16_t(~kCarryFlag);
}

void Bios::ReturnAtOnce(void* /*self*/, Regs& /*regs*/) {}

// ---- Hardware interrupts that no driver took ----

uint8_t Bios::VectorOfIrq(uint8_t irq) {
  return irq < 8 ? uint8_t(0x08 + irq) : uint8_t(0x70 + irq - 8);
}

// A stray request ends with its end of interrupt, so that it blocks no level below it; a spurious
// IRQ 7 or 15 (nothing in service at that level) gets none, which would end another level's.
void Bios::UnexpectedInterrupt(void* context, Regs& /*regs*/) {
  const UnexpectedIrq& stray = *static_cast<UnexpectedIrq*>(context);
  Machine& machine = stray.bios->machine_;
  const bool slave = stray.irq >= 8;
  const uint8_t bit = uint8_t(1u << (stray.irq & 7));
  if ((machine.Pic().InService(slave) & bit) == 0) return;
  if (slave) machine.OutPort(kPicSlaveCommand, kPicEndOfInterrupt);
  machine.OutPort(kPicMasterCommand, kPicEndOfInterrupt);
}

}  // namespace sim
