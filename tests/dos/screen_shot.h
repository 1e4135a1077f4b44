// SCRSHOT: writes the characters of the text screen to a file, one line per row, so that a
// test reads what a program that draws on the screen left there.
#pragma once

#include <cstdint>  // fixed widths

class ScreenShot {
 public:
  // "SCRSHOT NAME": every row of the screen (as many as the BIOS says it shows), each as its
  // characters followed by CR LF. Exit code 0, or 1 when the file cannot be written.
  void Main();
};
