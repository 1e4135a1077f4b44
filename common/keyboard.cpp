// Reading and pushing keystrokes in the BIOS keyboard buffer; the keyboard's interrupt mask.
#include "common/keyboard.h"

#include "pc/bios_data.h"  // kBiosDataSegment, kBdaKeyHead, kBdaKeyTail, buffer bounds
#include "pc/pc.h"         // PcPeekWord, PcPokeWord, PcInPort, PcOutPort, PcInterrupt
#include "pc/pic_regs.h"   // kPicMasterMask, kKeyboardIrqMask

namespace {

constexpr uint8_t kEnhancedKeyCharacter = 0xE0;
constexpr uint8_t kKeyboardServices = 0x16;
constexpr uint16_t kSetTypematicFunction = 0x0305;
constexpr uint8_t kHighestTypematicRate = 31;

uint16_t Pointer(uint16_t which) {
  return PcPeekWord(kBiosDataSegment, which);
}
void SetPointer(uint16_t which, uint16_t offset) {
  PcPokeWord(kBiosDataSegment, which, offset);
}

// The slot after `offset` in the ring.
uint16_t NextSlot(uint16_t offset) {
  offset = uint16_t(offset + 2);
  return offset > kBdaKeyBufferLast ? kBdaKeyBufferStart : offset;
}

// The gray keys of an enhanced keyboard carry E0h as their character; they are read as 00h, like
// the keypad's cursor keys.
uint16_t Normalised(uint16_t keystroke) {
  if (LowByte(keystroke) == kEnhancedKeyCharacter) SetLowByte(keystroke, 0);
  return keystroke;
}

void WaitForKey() {
  while (!KeyWaiting()) {
  }
}

// Reads the master mask, changes the keyboard's bit and writes it back, interrupts off.
void SetKeyboardMaskBit(bool masked) {
  PcDisableInterrupts();
  uint8_t mask = PcInPort(kPicMasterMask);
  mask = masked ? uint8_t(mask | kKeyboardIrqMask) : uint8_t(mask & ~kKeyboardIrqMask);
  PcOutPort(kPicMasterMask, mask);  // bit 1 set: IRQ 1 (keyboard) masked
  PcEnableInterrupts();
}

}  // namespace

bool KeyWaiting() {
  return Pointer(kBdaKeyHead) != Pointer(kBdaKeyTail);
}

uint16_t ReadKey() {
  WaitForKey();
  uint16_t head = Pointer(kBdaKeyHead);
  uint16_t keystroke = PcPeekWord(kBiosDataSegment, head);
  SetPointer(kBdaKeyHead, NextSlot(head));
  return keystroke;
}

uint16_t ReadKeyNormalised() {
  return Normalised(ReadKey());
}

uint16_t KeyBufferTail() {
  return Pointer(kBdaKeyTail);
}

bool TakeKeystrokesStoredSince(uint16_t tail, uint16_t& keystroke) {
  if (Pointer(kBdaKeyTail) == tail) return false;
  keystroke = Normalised(PcPeekWord(kBiosDataSegment, tail));
  SetPointer(kBdaKeyTail, tail);
  return true;
}

// A sixteenth keystroke would make the tail meet the head and the buffer read as empty, so it
// is dropped and the waiting ones stay.
void PushKey(uint16_t keystroke) {
  PcDisableInterrupts();
  uint16_t tail = Pointer(kBdaKeyTail);
  uint16_t next = NextSlot(tail);
  if (next != Pointer(kBdaKeyHead)) {
    PcPokeWord(kBiosDataSegment, tail, keystroke);
    SetPointer(kBdaKeyTail, next);
  }
  PcEnableInterrupts();
}

void FlushKeys() {
  SetPointer(kBdaKeyHead, kBdaKeyBufferStart);
  SetPointer(kBdaKeyTail, kBdaKeyBufferStart);
}

void WaitAnyKey() {
  FlushKeys();
  WaitForKey();
  FlushKeys();
}

void EnableKeyboardIrq() {
  SetKeyboardMaskBit(false);
}
void DisableKeyboardIrq() {
  SetKeyboardMaskBit(true);
}

void SetTypematic(uint8_t rate, uint8_t delay) {
  Regs regs{};
  regs.ax = kSetTypematicFunction;
  regs.bx = MakeWord(delay, uint8_t(kHighestTypematicRate - rate));  // BH delay, BL 0 = fastest
  PcInterrupt(kKeyboardServices, regs);
}
