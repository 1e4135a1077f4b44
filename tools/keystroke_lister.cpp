// The front-end program: gamepad presses by name and keystrokes in hex, one a line.
#include "tools/keystroke_lister.h"

#include <cstdio>
#include <string>

#include "pc/pc.h"

namespace zorpc {

namespace {

// Lists gamepad presses and keystrokes from one polling loop until Esc. Main() asks for a gamepad
// only once the control interrupt is found to be installed; lacking either, it says so and goes on
// with keys alone.
constexpr uint8_t kControlInterrupt = 0xF6;
constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kPollIntervalMs = 55;  // about a timer tick, as the front end polls

void WriteLine(const std::string& text) {
  // Kept in a local because the view passed on holds only a pointer to the text and its length.
  const std::string line = text + "\r\n";
  PcWrite(TextView{line.data(), uint16_t(line.size())});
}

bool ControlInterruptInstalled() {
  const FarPtr vector = PcGetVector(kControlInterrupt);
  // A vector of 0000:0000 counts as not installed.
  return vector.segment != 0 || vector.offset != 0;
}

}  // namespace

void KeystrokeLister::Main() {
  WriteLine("Front end double: gamepad presses and keystrokes are listed; Esc ends.");
  if (!ControlInterruptInstalled()) {
    WriteLine("No control interrupt 0F6h: ZORTSR is not resident, so no gamepad.");
  } else if (!LocateGamepad()) {
    WriteLine("ZORTSR has no gamepad configured.");
  }
  while (true) {
    if (GamepadLocated()) ShowNewPresses();
    // Takes all waiting keys before the next delay, except those behind an Esc.
    while (KeyWaiting()) {
      const uint16_t key = TakeKey();
      if (key == kEsc) return;
      ShowKey(key);
    }
    PcDelayMs(kPollIntervalMs);
  }
}

void KeystrokeLister::ShowNewPresses() {
  for (dev::PadInput input : PollNewPresses()) WriteLine("pad " + dev::PadInputName(input));
}

void KeystrokeLister::ShowKey(uint16_t key) {
  char text[16];
  std::snprintf(text, sizeof text, "key %04Xh", key);
  WriteLine(text);
}

}  // namespace zorpc
