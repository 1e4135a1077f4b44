// CTLREAD: calls the functions of ZORTSR's control interrupt (0F6h) and writes what each gave
// back, one line per call, so a test compares them with what the functions promise.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"  // Regs, FarPtr

class ControlReader {
 public:
  void Main();

 private:
  // A register set with every register but AX holding a value of its own, DS and ES ours.
  Regs Marked(uint16_t function) const;
  static bool OnlyChanged(const Regs& before, const Regs& after, bool ax, bool bx, bool cx,
                          bool dx);
  void ReportSize();
  void ReportUnknown(uint16_t function);
  void WriteOnLcd();
  void ReportGamepadBlocks();
  // Until the background task has decoded a packet of the adapter and decoded again after it.
  void AwaitPacket();
  void ReportPoll();

  uint16_t dataSegment_ = 0;
  FarPtr state_{};   // the state block, from function 16
  FarPtr packet_{};  // the packet block
};
