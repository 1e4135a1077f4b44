// TICKWAIT: waits a number of BIOS timer ticks (about 55 ms each), so that a batch file can
// give the machine time before its next line. It counts the turns of its waiting loop as it
// goes: how many there are per tick tells how much of the processor the foreground has.
#pragma once

#include <cstdint>  // fixed widths

class TickWait {
 public:
  // "TICKWAIT n [/C]": waits n ticks (1 when no number is given), exit code 0. With /C it
  // writes "LOOPS PER TICK: x", the turns of the loop over the n whole ticks after the first
  // edge, divided by n.
  void Main();
};
