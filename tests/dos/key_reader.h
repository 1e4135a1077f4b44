// KEYREAD: lists the keystrokes that reach the BIOS keyboard buffer, so a test sees what a
// resident program left there for the foreground.
#pragma once

#include <cstdint>  // fixed widths

class KeyReader {
 public:
  // "KEYREAD n t": reads keystrokes until n have come (default 1) or t timer ticks (default 90,
  // about 5 s) have passed; writes each keystroke word as four hex digits on a line of its own,
  // and ends with the number of keystrokes read as its exit code.
  void Main();
};
