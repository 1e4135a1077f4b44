// The switch box: DTR through each closed switch to its modem status input.
#include "devices/switch_box.h"

#include <stdexcept>

#include "pc/uart_regs.h"

namespace dev {

namespace {

// The chip holds its output pins inactive while it loops back, so DTR then reaches no line.
bool DtrOnTheLine(uint8_t mcr) {
  return (mcr & kMcrDtr) != 0 && (mcr & kMcrLoopback) == 0;
}

}  // namespace

SwitchBox::SwitchBox(sim::Uart& uart) : uart_(uart), dtrOn_(DtrOnTheLine(uart.Mcr())) {
  uart_.Attach(this);
  DriveInputs();
}

// Unplugged, the box drives no input any more.
SwitchBox::~SwitchBox() {
  if (uart_.Attached() != this) return;
  uart_.Attach(nullptr);
  uart_.SetModemStatusLines(false, false, false, false);
}

size_t SwitchBox::SlotOf(SwitchPin pin) {
  switch (pin) {
    case SwitchPin::kDcd:
      return 0;
    case SwitchPin::kDsr:
      return 1;
    case SwitchPin::kCts:
      return 2;
    case SwitchPin::kRi:
      return 3;
  }
  throw std::invalid_argument("the switch box has no switch on that pin");
}

void SwitchBox::SetClosed(SwitchPin pin, bool closed) {
  closed_[SlotOf(pin)] = closed;
  DriveInputs();
}

bool SwitchBox::Closed(SwitchPin pin) const {
  return closed_[SlotOf(pin)];
}

void SwitchBox::OnModemControl(uint8_t mcr) {
  const bool on = DtrOnTheLine(mcr);
  if (on == dtrOn_) return;
  dtrOn_ = on;
  DriveInputs();
}

void SwitchBox::DriveInputs() {
  uart_.SetModemStatusLines(InputActive(SwitchPin::kCts), InputActive(SwitchPin::kDsr),
                            InputActive(SwitchPin::kRi), InputActive(SwitchPin::kDcd));
}

}  // namespace dev
