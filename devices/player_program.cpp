// A stand-in for the music player as a foreground program, reading the BIOS keyboard buffer.
#include "devices/player_program.h"

#include <cstdio>

#include "pc/bios_data.h"
#include "pc/pc.h"

namespace dev {

namespace {

constexpr int kTicksPerSecond = 18;
// "Files N" on row 7 while "No file" shows: the count starts at column 39.
constexpr int kFileCountRow = 7, kFileCountColumn = 33, kFileCountWidth = 9;

// The BIOS keyboard service: a keystroke if one waits, without waiting.
bool TakeKey(uint16_t& key) {
  Regs regs{};
  regs.ax = 0x0100;
  PcInterrupt(0x16, regs);
  if (regs.flags & kZeroFlag) return false;
  regs.ax = 0x0000;
  PcInterrupt(0x16, regs);
  key = regs.ax;
  return true;
}

uint32_t Ticks() {
  return PcPeekWord(kBiosDataSegment, kBdaTickCount) |
         (uint32_t(PcPeekWord(kBiosDataSegment, kBdaTickCount + 2)) << 16);
}

}  // namespace

void PlayerProgram::Main() {
  screen_.Show();
  if (startTrack >= 1 && startTrack <= int(disc.tracks.size())) {
    Play(startTrack);
  } else {
    ShowNoFile();
  }
  lastTick_ = Ticks();
  lastKeyPoll_ = lastTick_ - uint32_t(keyPollTicks);
  while (true) {
    uint16_t key = 0;
    // lastTick_ is the tick the loop has caught up with (no extra clock read per pass).
    if (lastTick_ - lastKeyPoll_ >= uint32_t(keyPollTicks)) {
      lastKeyPoll_ = lastTick_;
      if (TakeKey(key)) {
        if (keyLog != nullptr) keyLog->push_back({key, sim::Machine::Current().Now()});
        Act(key);
      }
    }
    const uint32_t now = Ticks();
    for (; lastTick_ != now; ++lastTick_) {
      if (paused || noFile_) continue;
      MoveAnalyser();
      if (++ticksInSecond_ < kTicksPerSecond) continue;
      ticksInSecond_ = 0;
      ++elapsed_;
      if (elapsed_ >= disc.tracks[size_t(currentTrack - 1)].seconds) {
        if (currentTrack < int(disc.tracks.size())) {
          Play(currentTrack + 1);
        } else if (disc.noFileAtEnd) {
          ShowNoFile();
          continue;
        } else {
          Play(1);
        }
      }
      ShowTime();
    }
  }
}

void PlayerProgram::Play(int track) {
  if (track < 1 || track > int(disc.tracks.size())) return;
  if (noFile_) screen_.PutText(kFileCountRow, kFileCountColumn, std::string(kFileCountWidth, ' '));
  noFile_ = false;
  currentTrack = track;
  elapsed_ = 0;
  ticksInSecond_ = 0;
  const PlayerTrack& t = disc.tracks[size_t(track - 1)];
  std::vector<std::string> titles;
  for (const PlayerTrack& each : disc.tracks) titles.push_back(each.title);
  char file[16];
  std::snprintf(file, sizeof file, "\\%02d.MP3", track);
  screen_.SetTrack(disc.band, t.title, disc.album, disc.year);
  if (t.sampleBits != 0) {
    screen_.SetSampleFormat(t.sampleBits, t.sampleRate, t.channels);
  } else {
    screen_.SetBitRate(t.kilobits);
  }
  screen_.SetPlaylist(titles, track);
  screen_.SetPath(disc.directory + file, "PLAY");
  screen_.SetMixer({std::to_string(volume), "0", "100", "0", "0", "0"});
  ShowTime();
}

// The playlist has run out: "No file" where the title stands, nothing highlighted, and the
// number of files on row 7.
void PlayerProgram::ShowNoFile() {
  noFile_ = true;
  paused = false;
  currentTrack = 0;
  elapsed_ = 0;
  std::vector<std::string> titles;
  for (const PlayerTrack& each : disc.tracks) titles.push_back(each.title);
  screen_.SetTrack("", "No file");
  screen_.SetPlaylist(titles, 0);
  screen_.SetPath(disc.directory, "STOP");
  ShowTime();
  char count[kFileCountWidth + 1];
  std::snprintf(count, sizeof count, "Files %-3zu", disc.tracks.size() % 1000);
  screen_.PutText(kFileCountRow, kFileCountColumn, count);
}

void PlayerProgram::Act(uint16_t key) {
  if (noFile_ && key == kPlayerPause) {  // play again, from the first track
    Play(1);
    return;
  }
  switch (key) {
    case kPlayerNextTrack:
      Play(currentTrack + 1);
      return;
    case kPlayerPreviousTrack:
      Play(currentTrack - 1);
      return;
    case kPlayerPause:
      paused = !paused;
      return;
    case kPlayerVolumeUp:
    case kPlayerVolumeDown:
      volume += key == kPlayerVolumeUp ? 5 : -5;
      volume = volume < 0 ? 0 : volume > 150 ? 150 : volume;
      screen_.SetMixer({std::to_string(volume), "0", "100", "0", "0", "0"});
      return;
    case kPlayerQuit:
      screen_.Hide();
      PcExit(0);
    default:
      return;  // the player ignores what it does not know
  }
}

void PlayerProgram::ShowTime() {
  screen_.SetTime(elapsed_ / 60, elapsed_ % 60);
}

// A made-up analyser: a wave that moves one band a tick.
void PlayerProgram::MoveAnalyser() {
  std::array<uint8_t, PlayerScreenDouble::kBands> levels{};
  ++analyserStep_;
  for (int band = 0; band < PlayerScreenDouble::kBands; ++band) {
    const int phase = (band + analyserStep_) % 16;
    levels[size_t(band)] = uint8_t(phase < 8 ? 15 - phase : phase);
  }
  screen_.SetSpectrum(levels);
}

}  // namespace dev
