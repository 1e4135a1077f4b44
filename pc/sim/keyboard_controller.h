// The keyboard side of the simulated PC: keys pressed and released by a test or a person reach the
// keyboard controller as scan codes, one byte at a time, each raising IRQ 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/sim/machine.h"

namespace sim {

class KeyboardController : public PortDevice {
 public:
  explicit KeyboardController(Machine& machine);

  // Keys are named by the keystroke word the BIOS stores for them (scan code high, character
  // low). Every make and break code is one byte on the keyboard line and one IRQ 1; the grey keys
  // and keypad Enter and / send an E0h prefix byte before each code, as an enhanced keyboard does.
  // Bytes reach the controller one after the other, a millisecond apart.

  // A press and a release of the key.
  void Type(uint16_t keystroke);
  // Presses the key and holds it: after the typematic delay its make code repeats at the
  // typematic rate until Release. Only the key pressed last repeats.
  void Press(uint16_t keystroke);
  void Release(uint16_t keystroke);
  // The keyboard's typematic setting (command F3h, what BIOS 16h function 0305h sends): `rate`
  // 0 to 31 (30 down to 2 repeats a second), `delay` 0 to 3 (250 to 1000 ms).
  void SetTypematic(uint8_t rate, uint8_t delay);
  Nanos RepeatDelay() const;
  Nanos RepeatPeriod() const;

  // Scan code bytes not yet read from port 60h, the one waiting there included.
  size_t Queued() const { return line_.size() + (outputFull_ ? 1 : 0); }

  // Port 60h: the byte in the output buffer; reading it empties the buffer and lowers IRQ 1, and
  // the next byte follows. Port 64h: the status, bit 0 set while a byte waits.
  uint8_t In(uint16_t port) override;
  void Out(uint16_t /*port*/, uint8_t /*value*/) override {}
  uint8_t ReadData();
  // For the BIOS handler, after it read port 60h: the keystroke word of a make code, once.
  // False for a break code or a prefix byte, which store nothing.
  bool TakeKeystroke(uint16_t& keystroke);

 private:
  struct ScanByte {
    uint8_t code;
    bool make;           // the key's make code (not a prefix, not a break)
    uint16_t keystroke;  // the key, for a make code
  };

  void Send(uint16_t keystroke, bool make);
  void LoadOutputBuffer();
  void Repeat(uint64_t generation);

  Machine& machine_;
  std::deque<ScanByte> line_;   // bytes on their way from the keyboard
  bool outputFull_ = false;     // a byte waits in port 60h, IRQ 1 is up
  bool loadScheduled_ = false;  // the next byte is on its way
  ScanByte output_{0, false, 0};
  bool keystrokeTaken_ = true;
  std::vector<uint16_t> held_;     // keys pressed and not released
  uint64_t repeatGeneration_ = 0;  // a scheduled repeat counts only while it is current
  uint8_t rate_ = 0x0B;            // 10.9 a second and 500 ms: the keyboard's power-on setting
  uint8_t delay_ = 1;
};

}  // namespace sim
