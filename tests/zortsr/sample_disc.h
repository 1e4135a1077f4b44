// The disc and LCD lines that the whole-program runs of ZORTSR with the player double use.
#pragma once

#include <string>

#include "devices/player_program.h"

namespace test {

// Band, album, track and time with the analyser, on a 20x4 LCD.
inline const std::string kSampleLines[4] = {"B", "A", "TNN", "TSB"};

inline dev::PlayerDisc SampleDisc() {
  dev::PlayerDisc disc;
  disc.band = "Mountain Echo";
  disc.album = "High Passes";
  disc.year = "1979";
  disc.directory = "C:\\MUSIC\\ECHO";
  disc.tracks = {{"First Light", 200, 128}, {"Ridge Walk", 240, 160}, {"Snow Line", 180, 192}};
  return disc;
}

}  // namespace test
