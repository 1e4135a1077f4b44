// Model of the PC's serial port chips: the 16550 with its FIFOs and the 8250/16450 without.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "pc/sim/machine.h"

namespace sim {

// What hangs on a serial line. A device sees what the UART sends and the modem control lines, and
// answers through the UART's line side (Uart::SendToUart, Uart::SetModemStatusLines).
class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // A byte has left the UART's shifter: one character time after it entered it. Not called in
  // loopback, where the byte goes back to the UART's own receiver instead of onto the line.
  virtual void OnByteTransmitted(uint8_t byte) = 0;
  // The modem control register changed (DTR bit 0, RTS bit 1, OUT1, OUT2, loopback). The value
  // is the register; while its loopback bit is set the chip holds its output pins inactive.
  virtual void OnModemControl(uint8_t /*mcr*/) {}
  // The divisor or the line control changed. Reported when the divisor latch is closed, so the
  // steps of reprogramming the divisor are not seen one by one.
  virtual void OnLineSettings(uint32_t /*baud*/, uint8_t /*lcr*/) {}
};

// One UART on the I/O bus. Timing follows the programmed divisor and line control: a byte takes
// one character time in the shifter and one character time on the wire from the device.
//
// Modelling choices: a byte written to an idle transmitter moves to the shifter at once (so THRE
// is set again right after the write and TEMT one character time later); on an overrun a full
// FIFO keeps its bytes and loses the new one, while the one-byte holding register of an 8250,
// 16450 or a 16550 with its FIFO off takes the new byte over the old one; in loopback the IRQ pin
// stays inactive, because the chip forces OUT2 inactive then and OUT2 is what connects the
// interrupt to the bus on PC serial cards.
class Uart : public PortDevice {
 public:
  Uart(Machine& machine, uint16_t base, uint8_t irq, UartKind kind);

  // Power-on values, as after a hardware reset. Bytes still on the wire are dropped.
  void Reset();
  void SetKind(UartKind kind);  // also resets the chip
  UartKind Kind() const { return kind_; }
  uint16_t Base() const { return base_; }
  uint8_t Irq() const { return irq_; }

  // ---- Line side ----
  void Attach(SerialLine* device);
  SerialLine* Attached() const { return device_; }
  // Queues bytes on the wire towards the UART; each arrives one character time after the one
  // before it, at the line's current speed. In loopback the receiver does not listen to the wire.
  void SendToUart(const uint8_t* data, size_t count);
  // The levels of the four modem status inputs; a change sets the delta bits.
  void SetModemStatusLines(bool cts, bool dsr, bool ri, bool dcd);

  // ---- What a test may look at (no side effects) ----
  uint32_t Baud() const;  // 115200 / divisor, 0 while the divisor is 0
  uint16_t Divisor() const { return regs_.divisor; }
  // Start, data, parity and stop bits at the current speed.
  Nanos CharacterTime() const { return characterTime_; }
  uint8_t Lcr() const { return regs_.lcr; }
  uint8_t Mcr() const { return regs_.mcr; }
  uint8_t Ier() const { return regs_.ier; }
  uint8_t Lsr() const { return regs_.lsr; }
  uint8_t Msr() const { return regs_.msr; }
  uint8_t Iir() const { return regs_.iir; }
  uint8_t Fcr() const { return regs_.fcr; }
  bool FifoEnabled() const { return (regs_.fcr & 0x01) != 0; }
  bool InterruptPending() const;  // the UART's own interrupt output, before OUT2
  bool IrqLine() const;           // what reaches the PIC (gated by OUT2)
  size_t ReceiveQueued() const;   // bytes in the receive FIFO or holding register
  size_t WireQueued() const { return wire_.size(); }  // bytes sent by the device not yet arrived
  uint64_t BytesTransmitted() const { return transmitted_; }
  // False from power-on (and every Reset) until the divisor latch or the line control register is
  // written: the power-on divisor alone does not mean that a program set the line up.
  bool LineProgrammed() const { return lineProgrammed_; }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  bool ReadChangesNothing(uint16_t port) const override;

 private:
  // The registers as the chip holds them. IIR is derived state, recomputed by UpdateInterrupt.
  struct Registers {
    uint16_t divisor;
    uint8_t rbr;  // last byte handed out; read again when the receiver is empty
    uint8_t ier, iir, fcr, lcr, mcr, lsr, msr, scr;
  };
  // The four modem status inputs as the chip sees them (device lines, or MCR in loopback).
  struct ModemInputs {
    bool cts, dsr, ri, dcd;
  };

  uint8_t ReadRegister(uint16_t offset);
  void WriteRegister(uint16_t offset, uint8_t value);
  uint8_t ReadReceiveBuffer();
  uint8_t ReadInterruptId();
  uint8_t ReadLineStatus();
  uint8_t ReadModemStatus();
  void WriteTransmitHolding(uint8_t value);
  void WriteInterruptEnable(uint8_t value);
  void WriteFifoControl(uint8_t value);
  void WriteLineControl(uint8_t value);
  void WriteModemControl(uint8_t value);

  // Computes IIR from the state in priority order and drives the IRQ line; every change calls it.
  void UpdateInterrupt();
  void DriveIrqLine(bool level);
  size_t FifoDepth() const { return FifoEnabled() ? kFifoSize : 1; }
  size_t ReceiveTrigger() const;
  void ClearReceiver();
  void ClearTransmitter();

  void ReceiveFromWire(uint8_t byte);
  void DeliverFromWire(uint64_t generation);
  void StartShifter();
  void ShifterDone(uint64_t generation);
  void ArmTimeout();
  void TimeoutExpired(uint64_t generation);
  ModemInputs CurrentModemInputs() const;
  void UpdateModemStatus();
  void ReportLineSettings();
  void UpdateCharacterTime();

  static constexpr size_t kFifoSize = 16;

  Machine& machine_;
  uint16_t base_;
  uint8_t irq_;
  UartKind kind_;
  SerialLine* device_ = nullptr;

  Registers regs_{};
  Nanos characterTime_ = 0;     // CharacterTime() for the divisor and line control in regs_
  std::deque<uint8_t> rxFifo_;  // received bytes; one deep while the FIFOs are off
  std::deque<uint8_t> txFifo_;  // bytes waiting for the shifter; one deep (THR) without FIFO
  bool shifterBusy_ = false;
  uint8_t shifter_ = 0;          // the byte being sent while shifterBusy_
  bool thrInterrupt_ = false;    // transmitter-empty interrupt pending until IIR read or THR write
  bool timeoutPending_ = false;  // character time-out interrupt pending until RBR read
  uint64_t timeoutGeneration_ = 0;  // a scheduled time-out counts only if still current
  uint64_t shifterGeneration_ = 0;  // invalidates a shifter event after a reset
  std::deque<uint8_t> wire_;        // bytes on their way from the device
  bool wireBusy_ = false;           // a delivery from the wire is scheduled
  uint64_t wireGeneration_ = 0;     // invalidates a wire delivery after a reset
  ModemInputs lineLevels_{};        // CTS, DSR, RI, DCD as the device drives them
  ModemInputs seenInputs_{};        // the inputs the MSR reflects now, to detect changes
  uint16_t reportedDivisor_ = 0;    // the settings last told to the device
  uint8_t reportedLcr_ = 0;
  uint64_t transmitted_ = 0;
  bool lastIrqLine_ = false;
  bool lineProgrammed_ = false;
};

}  // namespace sim
