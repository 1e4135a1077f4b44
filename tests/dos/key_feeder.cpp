// KEYFEED: the timer interrupt counts the ticks and pushes each keystroke when it is due.
#include "tests/dos/key_feeder.h"

#include "common/keyboard.h"  // PushKey

namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint16_t kPspEndOfBlock = 0x02;  // the segment after the program's memory block

bool ParseNumber(const char* text, uint8_t length, uint8_t base, uint16_t& value) {
  value = 0;
  for (uint8_t i = 0; i < length; ++i) {
    const char c = text[i];
    uint8_t digit;
    if (c >= '0' && c <= '9') {
      digit = uint8_t(c - '0');
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = uint8_t(c - 'A' + 10);
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = uint8_t(c - 'a' + 10);
    } else {
      return false;
    }
    value = uint16_t(value * base + digit);
  }
  return length > 0;
}

}  // namespace

bool KeyFeeder::ReadParameters() {
  char text[8];
  for (uint8_t index = 1; count_ < kMostKeys; index = uint8_t(index + 2)) {
    Due due{};
    const uint8_t tickLength = PcParam(index, text, sizeof text);
    if (!ParseNumber(text, tickLength, 10, due.ticks)) break;
    const uint8_t keyLength = PcParam(uint8_t(index + 1), text, sizeof text);
    if (!ParseNumber(text, keyLength, 16, due.key)) break;
    keys_[count_++] = due;
  }
  return count_ > 0;
}

// The previous handler counts the tick and acknowledges the interrupt controller first.
void KeyFeeder::TimerHook(void* context, Regs& regs) {
  KeyFeeder& feeder = *static_cast<KeyFeeder*>(context);
  PcCallAsInterrupt(feeder.previousTimer_, regs);
  feeder.Tick();
}

void KeyFeeder::Tick() {
  if (next_ == count_) return;
  if (++waited_ < keys_[next_].ticks) return;
  PushKey(keys_[next_].key);
  waited_ = 0;
  ++next_;
}

void KeyFeeder::Main() {
  if (!ReadParameters()) PcExit(1);
  previousTimer_ = PcGetVector(kTimerVector);
  PcSetVector(kTimerVector, PcHandlerEntry(&TimerHook, this));
  PcRestoreStartupVectors();
  const uint16_t psp = PcGetPsp();
  PcKeepResident(0, uint16_t(PcPeekWord(psp, kPspEndOfBlock) - psp));
}
