// Model of the 16550 and 8250/16450 UARTs: registers, FIFOs, timing, interrupts, modem lines.
#include "pc/sim/uart.h"

#include "pc/sim/pic8259.h"  // SetIrqLine
#include "pc/uart_regs.h"

namespace sim {

namespace {
constexpr uint32_t kUartClock = 1843200;     // the crystal of PC serial cards
constexpr uint8_t kLsrErrorBits = 0x9E;      // OE, PE, FE, BI and the FIFO error bit
constexpr uint8_t kLsrInterruptBits = 0x1E;  // the conditions of the line status interrupt
constexpr uint8_t kMsrDeltaBits = 0x0F;
constexpr uint8_t kMcrWritable = 0x1F;
constexpr uint8_t kIerWritable = 0x0F;
constexpr uint8_t kFcrKept = kFcrEnable | kFcrTriggerMask;  // the clear bits clear themselves
constexpr uint16_t kPowerOnDivisor = 12;  // 9600 baud, so timing is defined before setup
constexpr size_t kTimeoutCharacters = 4;
}  // namespace

Uart::Uart(Machine& machine, uint16_t base, uint8_t irq, UartKind kind)
    : machine_(machine), base_(base), irq_(irq), kind_(kind) {
  Reset();
}

void Uart::Reset() {
  const uint8_t oldMcr = regs_.mcr;
  regs_ = Registers{};
  regs_.divisor = kPowerOnDivisor;
  UpdateCharacterTime();
  regs_.lsr = kLsrThrEmpty | kLsrTransmitterEmpty;
  rxFifo_.clear();
  txFifo_.clear();
  wire_.clear();
  shifterBusy_ = false;
  wireBusy_ = false;
  thrInterrupt_ = false;
  timeoutPending_ = false;
  ++shifterGeneration_;
  ++wireGeneration_;
  ++timeoutGeneration_;
  seenInputs_ = CurrentModemInputs();
  UpdateModemStatus();
  regs_.msr &= uint8_t(~kMsrDeltaBits);  // power-on: no change has been seen yet
  reportedDivisor_ = regs_.divisor;
  reportedLcr_ = regs_.lcr;
  lineProgrammed_ = false;
  UpdateInterrupt();
  if (device_ != nullptr && oldMcr != regs_.mcr) device_->OnModemControl(regs_.mcr);
}

void Uart::SetKind(UartKind kind) {
  kind_ = kind;
  Reset();
}

// A device plugged in later still learns how the line is set and what the modem lines say.
void Uart::Attach(SerialLine* device) {
  device_ = device;
  if (device_ == nullptr) return;
  device_->OnLineSettings(Baud(), regs_.lcr);
  device_->OnModemControl(regs_.mcr);
}

// ---- Timing ----

uint32_t Uart::Baud() const {
  return regs_.divisor == 0 ? 0 : kUartMaxBaud / regs_.divisor;
}

// The character time changes only with the divisor and the line control; every byte sent or
// received is timed by it, so it is worked out once for each setting.
void Uart::UpdateCharacterTime() {
  const uint32_t dataBits = 5 + (regs_.lcr & kLcrWordLengthMask);
  const uint32_t parityBits = (regs_.lcr & kLcrParityEnable) != 0 ? 1 : 0;
  // Counted in half bits: two stop bits are one and a half with 5-bit words.
  uint32_t stopHalfBits = 2;
  if ((regs_.lcr & kLcrTwoStopBits) != 0) stopHalfBits = dataBits == 5 ? 3 : 4;
  const uint64_t halfBits = 2 * (1 + dataBits + parityBits) + stopHalfBits;
  const uint64_t divisor = regs_.divisor == 0 ? 0x10000 : regs_.divisor;  // 0 counts as 65536
  characterTime_ = halfBits * divisor * 16 * kSecond / (2 * uint64_t(kUartClock));
}

// ---- Bus side ----

uint8_t Uart::In(uint16_t port) {
  return ReadRegister(uint16_t(port - base_));
}

void Uart::Out(uint16_t port, uint8_t value) {
  WriteRegister(uint16_t(port - base_), value);
}

uint8_t Uart::ReadRegister(uint16_t offset) {
  const bool dlab = (regs_.lcr & kLcrDlab) != 0;
  switch (offset) {
    case kUartData:
      return dlab ? uint8_t(regs_.divisor & 0xFF) : ReadReceiveBuffer();
    case kUartIer:
      return dlab ? uint8_t(regs_.divisor >> 8) : regs_.ier;
    case kUartIir:
      return ReadInterruptId();
    case kUartLcr:
      return regs_.lcr;
    case kUartMcr:
      return regs_.mcr;
    case kUartLsr:
      return ReadLineStatus();
    case kUartMsr:
      return ReadModemStatus();
    default:
      return regs_.scr;
  }
}

void Uart::WriteRegister(uint16_t offset, uint8_t value) {
  const bool dlab = (regs_.lcr & kLcrDlab) != 0;
  switch (offset) {
    case kUartData:
      if (dlab) {
        lineProgrammed_ = true;
        regs_.divisor = uint16_t((regs_.divisor & 0xFF00) | value);
        UpdateCharacterTime();
      } else {
        WriteTransmitHolding(value);
      }
      break;
    case kUartIer:
      if (dlab) {
        lineProgrammed_ = true;
        regs_.divisor = uint16_t((regs_.divisor & 0x00FF) | (value << 8));
        UpdateCharacterTime();
      } else {
        WriteInterruptEnable(value);
      }
      break;
    case kUartFcr:
      WriteFifoControl(value);
      break;
    case kUartLcr:
      WriteLineControl(value);
      break;
    case kUartMcr:
      WriteModemControl(value);
      break;
    case kUartLsr:
    case kUartMsr:
      break;  // status registers: writes have no effect
    default:
      regs_.scr = value;
  }
}

// Reading the receive buffer takes a byte and restarts the time-out; the others clear something
// only when it is there to clear.
bool Uart::ReadChangesNothing(uint16_t port) const {
  switch (uint16_t(port - base_)) {
    case kUartData:
      return (regs_.lcr & kLcrDlab) != 0;  // the divisor latch, not the receive buffer
    case kUartIir:
      return (regs_.iir & kIirIdMask) != kIirTransmitEmpty;
    case kUartLsr:
      return (regs_.lsr & kLsrErrorBits) == 0;
    case kUartMsr:
      return (regs_.msr & kMsrDeltaBits) == 0;
    default:
      return true;  // IER or the divisor's high byte, LCR, MCR, the scratch register
  }
}

// ---- Register reads and their side effects ----

uint8_t Uart::ReadReceiveBuffer() {
  if (!rxFifo_.empty()) {
    regs_.rbr = rxFifo_.front();
    rxFifo_.pop_front();
  }
  if (rxFifo_.empty()) regs_.lsr &= uint8_t(~kLsrDataReady);
  timeoutPending_ = false;
  ArmTimeout();
  UpdateInterrupt();
  return regs_.rbr;
}

uint8_t Uart::ReadInterruptId() {
  const uint8_t iir = regs_.iir;
  if ((iir & kIirIdMask) == kIirTransmitEmpty) {
    thrInterrupt_ = false;
    UpdateInterrupt();
  }
  return iir;
}

uint8_t Uart::ReadLineStatus() {
  const uint8_t lsr = regs_.lsr;
  if ((lsr & kLsrErrorBits) != 0) {
    regs_.lsr &= uint8_t(~kLsrErrorBits);
    UpdateInterrupt();
  }
  return lsr;
}

uint8_t Uart::ReadModemStatus() {
  const uint8_t msr = regs_.msr;
  regs_.msr &= uint8_t(~kMsrDeltaBits);
  UpdateInterrupt();
  return msr;
}

// ---- Register writes ----

void Uart::WriteTransmitHolding(uint8_t value) {
  if (txFifo_.size() >= FifoDepth()) {
    // A full FIFO drops the byte; without FIFO the holding register is simply overwritten.
    if (!FifoEnabled()) txFifo_.back() = value;
  } else {
    txFifo_.push_back(value);
  }
  regs_.lsr &= uint8_t(~(kLsrThrEmpty | kLsrTransmitterEmpty));
  thrInterrupt_ = false;
  StartShifter();
  UpdateInterrupt();
}

void Uart::WriteInterruptEnable(uint8_t value) {
  const uint8_t enabled = uint8_t(value & ~regs_.ier);
  regs_.ier = uint8_t(value & kIerWritable);
  // Enabling the transmitter interrupt while the holding register is empty raises it again.
  if ((enabled & kIerTransmitEmpty) != 0 && (regs_.lsr & kLsrThrEmpty) != 0) {
    thrInterrupt_ = true;
  }
  UpdateInterrupt();
}

void Uart::WriteFifoControl(uint8_t value) {
  if (kind_ == UartKind::k8250) return;  // no FIFO: the register does not exist
  const bool wasEnabled = FifoEnabled();
  const bool enable = (value & kFcrEnable) != 0;
  if (enable != wasEnabled) {
    // Switching the FIFOs on or off empties both.
    regs_.fcr = enable ? uint8_t(value & kFcrKept) : 0;
    ClearReceiver();
    ClearTransmitter();
  } else if (enable) {
    regs_.fcr = uint8_t(value & kFcrKept);
    if ((value & kFcrClearReceive) != 0) ClearReceiver();
    if ((value & kFcrClearTransmit) != 0) ClearTransmitter();
  }
  UpdateInterrupt();
}

void Uart::WriteLineControl(uint8_t value) {
  lineProgrammed_ = true;
  regs_.lcr = value;
  UpdateCharacterTime();
  if ((value & kLcrDlab) == 0) ReportLineSettings();
}

void Uart::ReportLineSettings() {
  if (regs_.divisor == reportedDivisor_ && regs_.lcr == reportedLcr_) return;
  reportedDivisor_ = regs_.divisor;
  reportedLcr_ = regs_.lcr;
  if (device_ != nullptr) device_->OnLineSettings(Baud(), regs_.lcr);
}

void Uart::WriteModemControl(uint8_t value) {
  const uint8_t old = regs_.mcr;
  regs_.mcr = uint8_t(value & kMcrWritable);
  UpdateModemStatus();  // in loopback the modem inputs follow the outputs
  UpdateInterrupt();
  if (device_ != nullptr && old != regs_.mcr) device_->OnModemControl(regs_.mcr);
}

// ---- FIFOs ----

// With the FIFOs off FCR reads as 0, which is the one-byte trigger.
size_t Uart::ReceiveTrigger() const {
  static constexpr size_t kTriggers[4] = {1, 4, 8, 14};
  return kTriggers[(regs_.fcr & kFcrTriggerMask) >> 6];
}

size_t Uart::ReceiveQueued() const {
  return rxFifo_.size();
}

void Uart::ClearReceiver() {
  rxFifo_.clear();
  regs_.lsr &= uint8_t(~kLsrDataReady);
  timeoutPending_ = false;
  ++timeoutGeneration_;
}

void Uart::ClearTransmitter() {
  // The shifter finishes its byte; what waits behind it is dropped.
  txFifo_.clear();
  regs_.lsr |= kLsrThrEmpty;
  if (!shifterBusy_) regs_.lsr |= kLsrTransmitterEmpty;
  thrInterrupt_ = true;
}

// ---- Interrupts ----

void Uart::UpdateInterrupt() {
  const uint8_t ier = regs_.ier;
  uint8_t id = kIirNoInterrupt;
  if ((ier & kIerLineStatus) != 0 && (regs_.lsr & kLsrInterruptBits) != 0) {
    id = kIirLineStatus;
  } else if ((ier & kIerReceivedData) != 0 && rxFifo_.size() >= ReceiveTrigger()) {
    id = kIirReceivedData;
  } else if ((ier & kIerReceivedData) != 0 && timeoutPending_) {
    id = kIirCharTimeout;
  } else if ((ier & kIerTransmitEmpty) != 0 && thrInterrupt_) {
    id = kIirTransmitEmpty;
  } else if ((ier & kIerModemStatus) != 0 && (regs_.msr & kMsrDeltaBits) != 0) {
    id = kIirModemStatus;
  }
  regs_.iir = uint8_t(id | (FifoEnabled() ? kIirFifosEnabled : 0));
  DriveIrqLine(IrqLine());
}

bool Uart::InterruptPending() const {
  return (regs_.iir & kIirNoInterrupt) == 0;
}

bool Uart::IrqLine() const {
  const bool out2 = (regs_.mcr & (kMcrOut2 | kMcrLoopback)) == kMcrOut2;
  return out2 && InterruptPending();
}

void Uart::DriveIrqLine(bool level) {
  if (level == lastIrqLine_) return;
  lastIrqLine_ = level;
  // Two cards may share an IRQ (COM1 and COM3): the line is up while either drives it.
  bool combined = level;
  for (uint8_t port = 1; port <= 4 && !combined; ++port) {
    const Uart& other = machine_.Uart(port);
    combined = &other != this && other.irq_ == irq_ && other.lastIrqLine_;
  }
  machine_.Pic().SetIrqLine(irq_, combined);
}

// ---- Receiver ----

void Uart::SendToUart(const uint8_t* data, size_t count) {
  wire_.insert(wire_.end(), data, data + count);
  if (wireBusy_ || wire_.empty()) return;
  wireBusy_ = true;
  const uint64_t generation = wireGeneration_;
  machine_.ScheduleAfter(CharacterTime(), [this, generation] { DeliverFromWire(generation); });
}

void Uart::DeliverFromWire(uint64_t generation) {
  if (generation != wireGeneration_) return;
  const uint8_t byte = wire_.front();
  wire_.pop_front();
  // In loopback the receiver listens to the transmitter, not to the line.
  if ((regs_.mcr & kMcrLoopback) == 0) ReceiveFromWire(byte);
  if (wire_.empty()) {
    wireBusy_ = false;
    return;
  }
  machine_.ScheduleAfter(CharacterTime(), [this, generation] { DeliverFromWire(generation); });
}

void Uart::ReceiveFromWire(uint8_t byte) {
  if (rxFifo_.size() >= FifoDepth()) {
    // A full FIFO keeps its bytes and the new one stays in the shifter, to be overwritten; a
    // chip without FIFO (or with it off) moves the new byte into the holding register over the
    // old one.
    regs_.lsr |= kLsrOverrun;
    if (!FifoEnabled()) rxFifo_.back() = byte;
  } else {
    rxFifo_.push_back(byte);
    regs_.lsr |= kLsrDataReady;
  }
  ArmTimeout();
  UpdateInterrupt();
}

void Uart::ArmTimeout() {
  const uint64_t generation = ++timeoutGeneration_;
  if (!FifoEnabled() || rxFifo_.empty()) return;
  machine_.ScheduleAfter(kTimeoutCharacters * CharacterTime(),
                         [this, generation] { TimeoutExpired(generation); });
}

void Uart::TimeoutExpired(uint64_t generation) {
  if (generation != timeoutGeneration_ || rxFifo_.empty()) return;
  timeoutPending_ = true;
  UpdateInterrupt();
}

// ---- Transmitter ----

void Uart::StartShifter() {
  if (shifterBusy_ || txFifo_.empty()) return;
  shifter_ = txFifo_.front();
  txFifo_.pop_front();
  shifterBusy_ = true;
  if (txFifo_.empty()) {
    regs_.lsr |= kLsrThrEmpty;
    thrInterrupt_ = true;
  }
  const uint64_t generation = shifterGeneration_;
  machine_.ScheduleAfter(CharacterTime(), [this, generation] { ShifterDone(generation); });
}

void Uart::ShifterDone(uint64_t generation) {
  if (generation != shifterGeneration_) return;
  const uint8_t byte = shifter_;
  shifterBusy_ = false;
  ++transmitted_;
  StartShifter();
  if (!shifterBusy_) regs_.lsr |= kLsrTransmitterEmpty;
  UpdateInterrupt();
  if ((regs_.mcr & kMcrLoopback) != 0) {
    ReceiveFromWire(byte);
  } else if (device_ != nullptr) {
    device_->OnByteTransmitted(byte);
  }
}

// ---- Modem status ----

void Uart::SetModemStatusLines(bool cts, bool dsr, bool ri, bool dcd) {
  lineLevels_ = ModemInputs{cts, dsr, ri, dcd};
  UpdateModemStatus();
  UpdateInterrupt();
}

Uart::ModemInputs Uart::CurrentModemInputs() const {
  if ((regs_.mcr & kMcrLoopback) == 0) return lineLevels_;
  // Loopback wires RTS to CTS, DTR to DSR, OUT1 to RI and OUT2 to DCD inside the chip.
  const uint8_t mcr = regs_.mcr;
  return ModemInputs{(mcr & kMcrRts) != 0, (mcr & kMcrDtr) != 0, (mcr & kMcrOut1) != 0,
                     (mcr & kMcrOut2) != 0};
}

void Uart::UpdateModemStatus() {
  const ModemInputs now = CurrentModemInputs();
  uint8_t msr = regs_.msr & kMsrDeltaBits;
  if (now.cts != seenInputs_.cts) msr |= kMsrDeltaCts;
  if (now.dsr != seenInputs_.dsr) msr |= kMsrDeltaDsr;
  if (seenInputs_.ri && !now.ri) msr |= kMsrTrailingRi;  // only the falling edge of RI
  if (now.dcd != seenInputs_.dcd) msr |= kMsrDeltaDcd;
  if (now.cts) msr |= kMsrCts;
  if (now.dsr) msr |= kMsrDsr;
  if (now.ri) msr |= kMsrRi;
  if (now.dcd) msr |= kMsrDcd;
  regs_.msr = msr;
  seenInputs_ = now;
}

}  // namespace sim
