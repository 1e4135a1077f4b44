// A stand-in for the jukebox front end as a foreground program: it starts the player on the
// current disc and, when the player has ended, takes the keystroke left for it to choose the
// next disc. Also the made-up disc collection the demo plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/player_program.h"
#include "pc/sim/dos_files.h"

namespace dev {

// The keystrokes the front end acts on when the player has ended.
constexpr uint16_t kFrontEndNextDisc = 0x4E2B;      // keypad plus
constexpr uint16_t kFrontEndPreviousDisc = 0x4A2D;  // keypad minus
constexpr uint16_t kFrontEndNextDir = 0x372A;       // keypad star
constexpr uint16_t kFrontEndPreviousDir = 0xE02F;   // keypad slash
constexpr uint16_t kFrontEndQuit = 0x011B;          // Esc

class JukeboxDouble {
 public:
  // Plays the discs until Esc reaches the front end itself.
  void Main();

  std::vector<PlayerDisc> discs;
  int currentDisc = 0;                                     // from 0
  std::vector<PlayerProgram::Received>* keyLog = nullptr;  // the player's keys, for the caller

 private:
  void ShowMenu();
  uint16_t WaitForKey();
};

// Three made-up discs, each in its own folder of C:\MUSIC.
std::vector<PlayerDisc> DemoDiscs();
// Puts the discs' lyrics files, disc.nfo and discinfo.txt on drive C:.
void PutDemoFiles(sim::DosFiles& files, const std::vector<PlayerDisc>& discs);

}  // namespace dev
