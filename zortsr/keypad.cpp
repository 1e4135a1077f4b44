// The keyboard hook: chains to the BIOS, then takes the keystroke away while capture is on.
#include "zortsr/keypad.h"

#include "common/keyboard.h"  // KeyWaiting, ReadKeyNormalised, FlushKeys

void KeypadCapture::InstallKeyboardHook() {
  SavedKeyboardVector = PcGetVector(kKeyboardVector);
  PcSetVector(kKeyboardVector, PcHandlerEntry(&KeypadCapture::KeyboardHook, this));
}

void KeypadCapture::RestoreKeyboardVector() {
  PcSetVector(kKeyboardVector, SavedKeyboardVector);
}

// The BIOS gets its own copy of the registers, so the interrupted code sees its own unchanged.
// The chained handler returns with interrupts disabled as they were when it was called, so the
// read and the flush below happen as one step.
void KeypadCapture::KeyboardHook(void* context, Regs& regs) {
  KeypadCapture& self = *static_cast<KeypadCapture*>(context);
  Regs chained = regs;
  PcCallAsInterrupt(self.SavedKeyboardVector, chained);
  self.CaptureKeystroke();
}

// The oldest keystroke is kept and every other one is discarded. Key releases and shift keys
// store nothing, so they pass untouched.
void KeypadCapture::CaptureKeystroke() {
  if (!task_.KeyCaptureActive || !KeyWaiting()) return;
  task_.CapturedKey = ReadKeyNormalised();
  FlushKeys();
}
