// The keyboard side of the simulated PC: make and break codes through port 60h and IRQ 1.
#include "pc/sim/keyboard_controller.h"

#include <algorithm>

#include "pc/sim/pic8259.h"

namespace sim {

namespace {

constexpr uint8_t kKeyboardIrq = 1;
constexpr Nanos kByteInterval = kMillisecond;  // one byte on the keyboard's serial line
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kStatusOutputFull = 0x01;  // port 64h bit 0
constexpr size_t kKeyboardBufferBytes = 16;  // what the keyboard itself holds back

struct MakeCode {
  bool extended;  // sent after an E0h prefix
  uint8_t code;
};

// The physical key behind a keystroke word. Most words carry the key's own scan code; the BIOS
// gives Alt with a digit, the shifted function keys and F11/F12 codes of their own, and the
// enhanced keys either the character E0h (grey cursor keys) or the scan code E0h (keypad Enter
// and /).
MakeCode KeyOf(uint16_t keystroke) {
  const uint8_t scan = HighByte(keystroke);
  const uint8_t character = LowByte(keystroke);
  if (scan == kExtendedPrefix) return {true, uint8_t(character == '/' ? 0x35 : 0x1C)};
  if (character == kExtendedPrefix && scan != 0) return {true, scan};
  if (scan >= 0x78 && scan <= 0x83) return {false, uint8_t(scan - 0x76)};  // Alt+1 .. Alt+=
  if (scan >= 0x54 && scan <= 0x71) return {false, uint8_t(0x3B + (scan - 0x54) % 10)};
  if (scan >= 0x85 && scan <= 0x8C) return {false, uint8_t(0x57 + (scan - 0x85) % 2)};
  return {false, uint8_t(scan & ~kBreakBit)};
}

}  // namespace

KeyboardController::KeyboardController(Machine& machine) : machine_(machine) {}

void KeyboardController::Type(uint16_t keystroke) {
  Press(keystroke);
  Release(keystroke);
}

void KeyboardController::Press(uint16_t keystroke) {
  held_.erase(std::remove(held_.begin(), held_.end(), keystroke), held_.end());
  held_.push_back(keystroke);
  Send(keystroke, true);
  const uint64_t generation = ++repeatGeneration_;
  machine_.ScheduleAfter(RepeatDelay(), [this, generation] { Repeat(generation); });
}

void KeyboardController::Release(uint16_t keystroke) {
  auto it = std::find(held_.begin(), held_.end(), keystroke);
  if (it == held_.end()) return;  // never pressed: a keyboard sends no break for it
  const bool wasRepeating = it + 1 == held_.end();
  held_.erase(it);
  if (wasRepeating) ++repeatGeneration_;
  Send(keystroke, false);
}

void KeyboardController::Repeat(uint64_t generation) {
  if (generation != repeatGeneration_ || held_.empty()) return;
  // A host that reads nothing fills the keyboard's own buffer; further repeats are dropped.
  if (line_.size() < kKeyboardBufferBytes) Send(held_.back(), true);
  machine_.ScheduleAfter(RepeatPeriod(), [this, generation] { Repeat(generation); });
}

void KeyboardController::SetTypematic(uint8_t rate, uint8_t delay) {
  rate_ = uint8_t(rate & 0x1F);
  delay_ = uint8_t(delay & 0x03);
}

Nanos KeyboardController::RepeatDelay() const {
  return (delay_ + 1u) * 250 * kMillisecond;
}

// Bits 2-0 (A) and 4-3 (B) of the rate code: the period is (8 + A) * 2^B / 240 seconds.
Nanos KeyboardController::RepeatPeriod() const {
  return (8u + (rate_ & 7u)) * (1u << ((rate_ >> 3) & 3u)) * kSecond / 240u;
}

void KeyboardController::Send(uint16_t keystroke, bool make) {
  const MakeCode key = KeyOf(keystroke);
  if (key.extended) line_.push_back(ScanByte{kExtendedPrefix, false, 0});
  line_.push_back(ScanByte{uint8_t(make ? key.code : key.code | kBreakBit), make, keystroke});
  if (!loadScheduled_) LoadOutputBuffer();
}

void KeyboardController::LoadOutputBuffer() {
  loadScheduled_ = false;
  if (outputFull_ || line_.empty()) return;
  output_ = line_.front();
  line_.pop_front();
  outputFull_ = true;
  keystrokeTaken_ = false;
  machine_.Pic().SetIrqLine(kKeyboardIrq, true);
}

uint8_t KeyboardController::ReadData() {
  // IRQ 1 follows the output buffer: after a read it is down, whoever raised it.
  machine_.Pic().SetIrqLine(kKeyboardIrq, false);
  if (outputFull_) {
    outputFull_ = false;
    if (!line_.empty() && !loadScheduled_) {
      loadScheduled_ = true;
      machine_.ScheduleAfter(kByteInterval, [this] { LoadOutputBuffer(); });
    }
  }
  return output_.code;  // read again, the last byte stays in the buffer
}

bool KeyboardController::TakeKeystroke(uint16_t& keystroke) {
  if (keystrokeTaken_ || !output_.make) return false;
  keystrokeTaken_ = true;
  keystroke = output_.keystroke;
  return true;
}

uint8_t KeyboardController::In(uint16_t port) {
  if (port == 0x64) return outputFull_ ? kStatusOutputFull : 0;
  return ReadData();
}

}  // namespace sim
