// TICKWAIT: waits a number of BIOS timer ticks (about 55 ms each), so that a batch file can
// give the machine time before its next line.
#pragma once

#include <cstdint>  // fixed widths

class TickWait {
 public:
  // "TICKWAIT n": waits n ticks (1 when no number is given), exit code 0.
  void Main();
};
