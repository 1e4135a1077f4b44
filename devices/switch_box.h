// A box of four switches on a serial port, each joining the DTR output to one modem status input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/sim/uart.h"

namespace dev {

// The DB-9 pins of the four inputs that the switches lead DTR (pin 4) to.
enum class SwitchPin : uint8_t {
  kDcd = 1,
  kDsr = 6,
  kCts = 8,
  kRi = 9,
};

// The box takes its power from DTR: an input reads active only while its switch is closed and
// DTR is on. It attaches itself to the UART it is plugged into and drives that UART's modem status
// inputs whenever DTR or a switch changes; it ignores the bytes the UART sends. It must not
// outlive the machine of its UART.
class SwitchBox : public sim::SerialLine {
 public:
  explicit SwitchBox(sim::Uart& uart);
  ~SwitchBox() override;
  SwitchBox(const SwitchBox&) = delete;
  SwitchBox& operator=(const SwitchBox&) = delete;

  void SetClosed(SwitchPin pin, bool closed);
  bool Closed(SwitchPin pin) const;
  bool DtrOn() const { return dtrOn_; }

  void OnByteTransmitted(uint8_t /*byte*/) override {}
  void OnModemControl(uint8_t mcr) override;

 private:
  // Slot of `pin` in closed_; throws std::invalid_argument for a pin without a switch.
  static size_t SlotOf(SwitchPin pin);
  bool InputActive(SwitchPin pin) const { return dtrOn_ && Closed(pin); }
  void DriveInputs();

  sim::Uart& uart_;
  bool dtrOn_ = false;
  std::array<bool, 4> closed_{};  // DCD, DSR, CTS, RI: true when the switch is closed
};

}  // namespace dev
