// Model of the PC's two cascaded 8259 interrupt controllers.
#include "pc/sim/pic8259.h"

#include "pc/pic_regs.h"

namespace sim {

namespace {
constexpr uint8_t Bit(int level) {
  return uint8_t(1u << level);
}
}  // namespace

Pic8259Pair::Pic8259Pair() {
  Reset();
}

void Pic8259Pair::Reset() {
  chips_[0] = Chip{};
  chips_[1] = Chip{};
  chips_[0].base = 0x08;
  chips_[1].base = 0x70;
  // The BIOS leaves the timer, keyboard, cascade and diskette lines open; the serial and
  // parallel lines stay masked until a driver unmasks them. Nothing on the slave is in use.
  chips_[0].imr = 0xB8;  // IRQ 3, 4, 5 and 7 masked
  chips_[1].imr = 0xFF;
  interruptOutput_ = false;
}

void Pic8259Pair::SetIrqLine(uint8_t irq, bool level) {
  Chip& chip = chips_[irq >= 8];
  const uint8_t bit = Bit(irq & 7);
  const bool was = (chip.lines & bit) != 0;
  if (level && !was) chip.irr |= bit;  // rising edge latches a request
  if (!level) chip.irr &= uint8_t(~bit);
  chip.lines = level ? uint8_t(chip.lines | bit) : uint8_t(chip.lines & ~bit);
  if (level && !was) UpdateOutput();
}

int Pic8259Pair::Winner(const Chip& chip, uint8_t extraRequests) {
  const uint8_t requests = uint8_t((chip.irr | extraRequests) & ~chip.imr);
  for (int level = 0; level < 8; ++level) {
    if (chip.isr & Bit(level)) return -1;  // a level in service blocks itself and all below
    if (requests & Bit(level)) return level;
  }
  return -1;
}

uint8_t Pic8259Pair::SlaveOutput() const {
  return Winner(chips_[1], 0) >= 0 ? Bit(kCascadeIrq) : 0;
}

bool Pic8259Pair::AnyWinner() const {
  return Winner(chips_[0], SlaveOutput()) >= 0;
}

void Pic8259Pair::UpdateOutput(bool maskChanged) {
  if (maskChanged || !interruptOutput_) interruptOutput_ = AnyWinner();
}

uint8_t Pic8259Pair::Acknowledge() {
  interruptOutput_ = false;
  const uint8_t vector = AcknowledgeWinner();
  UpdateOutput();
  return vector;
}

uint8_t Pic8259Pair::AcknowledgeWinner() {
  Chip& master = chips_[0];
  const int level = Winner(master, SlaveOutput());
  if (level < 0) return uint8_t(master.base + 7);  // spurious IRQ 7
  master.isr |= Bit(level);
  if (level != kCascadeIrq) {
    master.irr &= uint8_t(~Bit(level));
    return uint8_t(master.base + level);
  }
  Chip& slave = chips_[1];
  const int slaveLevel = Winner(slave, 0);
  slave.isr |= Bit(slaveLevel);
  slave.irr &= uint8_t(~Bit(slaveLevel));
  return uint8_t(slave.base + slaveLevel);
}

uint8_t Pic8259Pair::In(uint16_t port) {
  Chip& chip = chips_[port >= kPicSlaveCommand];
  if ((port & 1) != 0) return chip.imr;
  return chip.readIsr ? chip.isr : chip.irr;
}

void Pic8259Pair::Out(uint16_t port, uint8_t value) {
  Chip& chip = chips_[port >= kPicSlaveCommand];
  if ((port & 1) != 0) {
    Data(chip, value);
  } else {
    Command(chip, value);
  }
  // Initialisation and a new mask may take the request away; an end of interrupt may let one win.
  UpdateOutput((port & 1) != 0 || (value & kPicIcw1) != 0);
}

void Pic8259Pair::Command(Chip& chip, uint8_t value) {
  if (value & kPicIcw1) {  // ICW1 starts initialisation: everything cleared
    chip.isr = chip.irr = 0;
    chip.imr = 0;
    chip.needIcw4 = (value & kPicIcw1NeedsIcw4) != 0;
    chip.single = (value & kPicIcw1Single) != 0;
    chip.initStep = 2;
    return;
  }
  if ((value & 0x18) == 0x08) {  // OCW3: bit 3 set, bit 4 clear
    if (value & 0x02) chip.readIsr = (value & 0x01) != 0;
    return;
  }
  // OCW2: end of interrupt, non-specific (001xxxxx) or specific (011xxlll).
  const uint8_t kind = value & 0xE0;
  if (kind == kPicEndOfInterrupt) {
    for (int level = 0; level < 8; ++level) {
      if (chip.isr & Bit(level)) {
        chip.isr &= uint8_t(~Bit(level));
        break;
      }
    }
    ++chip.eois;
  } else if (kind == kPicSpecificEoi) {
    chip.isr &= uint8_t(~Bit(value & 7));
    ++chip.eois;
  }
}

void Pic8259Pair::Data(Chip& chip, uint8_t value) {
  switch (chip.initStep) {
    case 2:  // ICW2: vector base
      chip.base = value & 0xF8;
      chip.initStep = chip.single ? (chip.needIcw4 ? 4 : 0) : 3;
      return;
    case 3:  // ICW3: cascade wiring, fixed on the PC
      chip.initStep = chip.needIcw4 ? 4 : 0;
      return;
    case 4:  // ICW4: 8086 mode, nothing else modelled
      chip.initStep = 0;
      return;
    default:
      chip.imr = value;  // OCW1: the mask
  }
}

}  // namespace sim
