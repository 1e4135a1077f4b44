// Keystrokes straight from the BIOS keyboard buffer, and the keyboard line of the 8259.
//
// The buffer is a ring of 16 words at 0040:001E..003D with fixed bounds: the BIOS keyboard
// interrupt stores at the tail, readers take from the head, and PushKey also moves the tail (so
// it keeps interrupts off while it does). Head equal to tail means empty, so it holds at most 15.
#pragma once

#include <cstdint>  // fixed widths

// Keystroke words carry the scan code in the high byte and the character code in the low byte.

// True when a keystroke is waiting; changes nothing.
bool KeyWaiting();
// Waits for a keystroke and takes it from the buffer.
uint16_t ReadKey();
// As ReadKey, with the character E0h of the enhanced keyboard's gray keys turned into 00h.
uint16_t ReadKeyNormalised();
// The tail pointer: where the next keystroke will be stored.
uint16_t KeyBufferTail();
// Takes back what was stored after `tail` (a tail read earlier): true with the first of those
// keystrokes, E0h turned into 00h as by ReadKeyNormalised, when there is any. The keystrokes
// waiting before `tail` stay. Interrupts must be disabled, as in a keyboard interrupt hook.
bool TakeKeystrokesStoredSince(uint16_t tail, uint16_t& keystroke);
// Stores a keystroke at the tail as if it had been typed; dropped when the buffer is full.
void PushKey(uint16_t keystroke);
// Discards every waiting keystroke.
void FlushKeys();
// Waits for any keystroke and discards it with whatever else was waiting.
void WaitAnyKey();
// Unmasks and masks IRQ 1 at the interrupt controller.
void EnableKeyboardIrq();
void DisableKeyboardIrq();
// Sets the BIOS repeat rate and delay; a higher rate (0 to 31) repeats faster.
void SetTypematic(uint8_t rate, uint8_t delay);
