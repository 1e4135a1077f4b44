// The keyboard side of the simulated PC: keystrokes typed by a test or a person raise IRQ 1.
#include "pc/sim/keyboard_controller.h"

#include "pc/sim/machine.h"
#include "pc/sim/pic8259.h"

namespace sim {

namespace {
constexpr uint8_t kKeyboardIrq = 1;
constexpr Nanos kKeyInterval = kMillisecond;  // a fast typist, and the controller's own pace
}  // namespace

KeyboardController::KeyboardController(Machine& machine) : machine_(machine) {}

void KeyboardController::Type(uint16_t keystroke) {
  queue_.push_back(keystroke);
  RaiseIfWaiting();
}

void KeyboardController::RaiseIfWaiting() {
  if (delivering_ || queue_.empty()) return;
  delivering_ = true;
  lastScan_ = uint8_t(queue_.front() >> 8);
  machine_.Pic().SetIrqLine(kKeyboardIrq, true);
}

uint8_t KeyboardController::ReadData() {
  machine_.Pic().SetIrqLine(kKeyboardIrq, false);
  return lastScan_;
}

bool KeyboardController::TakeKeystroke(uint16_t& keystroke) {
  if (!delivering_ || queue_.empty()) return false;
  keystroke = queue_.front();
  queue_.pop_front();
  delivering_ = false;
  machine_.Pic().SetIrqLine(kKeyboardIrq, false);
  if (!queue_.empty()) machine_.ScheduleAfter(kKeyInterval, [this] { RaiseIfWaiting(); });
  return true;
}

}  // namespace sim
