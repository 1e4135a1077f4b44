// KEYFEED: stays resident and types keystrokes into the BIOS keyboard buffer at set times, so
// that an interactive program started after it is driven as a person would drive it.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"  // FarPtr, Regs

class KeyFeeder {
 public:
  // Small: the whole block stays resident.
  static constexpr uint16_t kStackBytes = 2048;
  static constexpr uint16_t kHeapBytes = 16;

  // "KEYFEED t1 k1 t2 k2 ...": after t1 timer ticks the keystroke word k1 (as "$1C0D" in
  // hex, or decimal), t2 ticks after that k2, and so on, up to 32 keystrokes. Ends resident, exit
  // code 0; with nothing to type it ends without staying, exit code 1.
  void Main();

 private:
  static constexpr uint8_t kMostKeys = 32;
  struct Due {
    uint16_t ticks;  // after the keystroke before it
    uint16_t key;
  };

  bool ReadParameters();
  static void TimerHook(void* context, Regs& regs);
  void Tick();

  Due keys_[kMostKeys] = {};
  uint8_t count_ = 0;
  uint8_t next_ = 0;
  uint16_t waited_ = 0;
  FarPtr previousTimer_{};
};
