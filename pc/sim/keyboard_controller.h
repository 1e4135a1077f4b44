// The keyboard side of the simulated PC: keystrokes typed by a test or a person raise IRQ 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace sim {

class Machine;

class KeyboardController {
 public:
  explicit KeyboardController(Machine& machine);

  // Types one keystroke: the word the BIOS would store (scan code high, character low). Keys
  // queue up and reach the keyboard interrupt one after the other, a millisecond apart.
  void Type(uint16_t keystroke);
  size_t Queued() const { return queue_.size(); }

  // Port 60h: the scan code of the key being delivered; reading it lowers IRQ 1.
  uint8_t ReadData();
  // The BIOS keyboard handler takes the whole keystroke word of the key being delivered.
  bool TakeKeystroke(uint16_t& keystroke);

 private:
  void RaiseIfWaiting();

  Machine& machine_;
  std::deque<uint16_t> queue_;
  bool delivering_ = false;  // IRQ 1 is up for the key at the front of the queue
  uint8_t lastScan_ = 0;
};

}  // namespace sim
