// A stand-in for the music player as a foreground program: it shows the player screen, plays its
// tracks with the time and analyser moving, and acts on the keystrokes it reads from the BIOS
// keyboard buffer as the player does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/player_screen.h"
#include "pc/sim/machine.h"

namespace dev {

struct PlayerTrack {
  std::string title;
  int seconds = 180;  // length
  int kilobits = 128;
  // A sample format shown in place of the bit rate while `sampleBits` is not 0.
  int sampleBits = 0;
  int sampleRate = 0;
  PlayerScreenDouble::Channels channels = PlayerScreenDouble::Channels::kStereo;
};

struct PlayerDisc {
  std::string band, album, year;
  std::string directory;  // e.g. "C:\\MUSIC\\DISC1"
  std::vector<PlayerTrack> tracks;
  // After the last track the player's playlist has run out: it shows "No file" until it is told
  // to play again (p). Otherwise it starts again with the first track.
  bool noFileAtEnd = false;
};

// The keystrokes the player understands (scan code high, character low).
constexpr uint16_t kPlayerNextTrack = 0x4E2B;      // keypad plus
constexpr uint16_t kPlayerPreviousTrack = 0x0C2D;  // minus of the main keyboard
constexpr uint16_t kPlayerQuit = 0x011B;           // Esc
constexpr uint16_t kPlayerPause = 0x1970;          // p
constexpr uint16_t kPlayerVolumeUp = 0x342E;       // .
constexpr uint16_t kPlayerVolumeDown = 0x332C;     // ,

// Run it with `PlayerProgram& p = pc.Begin<PlayerProgram>(""); p.disc = ...; pc.Call([&]{
// p.Main(); });` — Main() returns through PcExit when the player is told to quit.
class PlayerProgram {
 public:
  PlayerProgram() : screen_(sim::Machine::Current()) {}

  void Main();

  PlayerDisc disc;
  int startTrack = 1;  // from 1; 0: the player starts showing "No file"
  // The player looks at the keyboard once every this many ticks, as a player busy decoding does;
  // 0: on every pass of its loop. Keystrokes wait in the BIOS buffer in between.
  int keyPollTicks = 0;

  struct Received {
    uint16_t key;
    sim::Nanos when;
  };
  // Every keystroke read, with the virtual time it was read. The log belongs to the caller, so it
  // outlives the run (the program's instance goes when it quits).
  std::vector<Received>* keyLog = nullptr;
  int currentTrack = 0;  // from 1 while playing, 0 while "No file" shows
  bool paused = false;
  int volume = 85;

 private:
  void Play(int track);
  void ShowNoFile();
  void Act(uint16_t key);
  void ShowTime();
  void MoveAnalyser();

  PlayerScreenDouble screen_;
  bool noFile_ = false;  // the playlist has run out (or is empty): nothing plays
  int elapsed_ = 0;      // seconds into the track
  uint32_t lastTick_ = 0;
  uint32_t lastKeyPoll_ = 0;
  int ticksInSecond_ = 0;
  int analyserStep_ = 0;
};

}  // namespace dev
