// KEYFEED: the timer interrupt counts the ticks and pushes each keystroke when it is due.
#include "tests/dos/key_feeder.h"

#include "common/keyboard.h"       // PushKey
#include "tests/dos/parameters.h"  // ReadNumberParameter

namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint16_t kPspEndOfBlock = 0x02;  // the segment after the program's memory block

}  // namespace

bool KeyFeeder::ReadParameters() {
  for (uint8_t index = 1; count_ < kMostKeys; index = uint8_t(index + 2)) {
    Due due{};
    if (!ReadNumberParameter(index, due.ticks)) break;
    if (!ReadNumberParameter(uint8_t(index + 1), due.key)) break;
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
