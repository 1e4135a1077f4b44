// A disc for the player double, described in a text file of drive C:.
//
//   ; a comment (so is a line starting with #)
//   BAND=Mountain Echo
//   ALBUM=High Passes
//   YEAR=1979
//   DIRECTORY=C:\MUSIC\ECHO
//   TRACK=First Light;1:35;128          title; length (M:SS or seconds); bit rate in kbit
//   TRACK=Ridge Walk;120;16/44100/S     or a sample format: bits/rate/M, S or JS
//   START=2                             the track played first; NOFILE: "No file" shows at once
//   END=NOFILE                          after the last track "No file" (REPEAT: track 1 again)
//
// Keys in any letter case; every key but TRACK at most once.
#pragma once

#include <stdexcept>
#include <string>

#include "devices/player_program.h"

namespace zorpc {

struct DiscFile {
  dev::PlayerDisc disc;
  int startTrack = 1;  // 0: "No file"
};

// Throws std::invalid_argument "line N: what is wrong".
DiscFile ReadDiscFile(const std::string& content);

}  // namespace zorpc
