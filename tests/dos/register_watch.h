// REGWATCH: a foreground program that fills every register and the flags with patterns of its
// own and watches them while interrupts come and go. A handler that interrupts it must give it
// back exactly what it had: all eight 32-bit general registers (the upper halves too), DS, ES,
// FS, GS, and the flags CF, PF, AF, ZF, SF, DF, OF and IF.
#pragma once

#include <cstdint>  // fixed widths

class RegisterWatch {
 public:
  // "REGWATCH n": watches for n timer ticks (default 18) with each of two flag patterns and
  // writes "FLAGS xxxx TICKS n CHANGED c" for each, c the rounds that found a change. Exit code
  // 0 when nothing changed, 1 otherwise.
  void Main();
};
