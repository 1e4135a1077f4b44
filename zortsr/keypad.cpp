// The keyboard hook: chains to the BIOS, then takes the keystroke away while capture is on.
#include "zortsr/keypad.h"

#include "common/keyboard.h"  // KeyBufferTail, TakeKeystrokesStoredSince

void KeypadCapture::InstallKeyboardHook() {
  SavedKeyboardVector = PcGetVector(kKeyboardVector);
  PcSetVector(kKeyboardVector, PcHandlerEntry(&KeypadCapture::KeyboardHook, this));
}

void KeypadCapture::RestoreKeyboardVector() {
  PcSetVector(kKeyboardVector, SavedKeyboardVector);
}

// The BIOS gets its own copy of the registers, so the interrupted code sees its own unchanged.
// The chained handler returns with interrupts disabled as they were when it was called, so the
// capture below happens as one step.
void KeypadCapture::KeyboardHook(void* context, Regs& regs) {
  KeypadCapture& self = *static_cast<KeypadCapture*>(context);
  const uint16_t tailBefore = KeyBufferTail();
  Regs chained = regs;
  PcCallAsInterrupt(self.SavedKeyboardVector, chained);
  self.CaptureKeystroke(tailBefore);
}

// Only what the BIOS stored in this interrupt is taken: the keystrokes waiting before it, those
// the views typed for the player among them, stay for the player. Key releases and shift keys
// store nothing, so they change nothing.
void KeypadCapture::CaptureKeystroke(uint16_t tailBefore) {
  if (!task_.KeyCaptureActive) return;
  uint16_t keystroke = 0;
  if (TakeKeystrokesStoredSince(tailBefore, keystroke)) task_.CapturedKey = keystroke;
}
