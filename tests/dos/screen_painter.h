// PAINTSCR: switches to 80x50 text mode and paints a still of the player's screen (its mark,
// band and title, album, play time, highlighted playlist entry), then ends and leaves it shown,
// so that the programs after it run in front of a player screen.
#pragma once

#include <cstdint>  // fixed widths

class ScreenPainter {
 public:
  void Main();

 private:
  static void SetMode80x50();
  static void Put(uint8_t row, uint8_t column, const char* text, uint8_t attribute);
};
