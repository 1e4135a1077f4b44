// A stand-in for the music player's text screen: writes the cells a reader of that screen takes.
//
// The player runs in the 80x50 colour text mode and draws, at fixed places, its "Mpx" mark, the
// analyser bars, the band and title, the album, the playing time, the bit rate or sample format,
// the mixer values, the path of the playing file and the playlist with the current entry
// highlighted. The double keeps what it was given and draws it whenever its screen is shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/sim/machine.h"

namespace dev {

class PlayerScreenDouble {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 50;
  static constexpr int kBands = 32;
  static constexpr int kPlaylistRows = 31;  // rows 18 to 48

  // Attributes the player uses.
  static constexpr uint8_t kTextAttribute = 0x0B;       // light cyan band, title, album
  static constexpr uint8_t kSeparatorAttribute = 0x07;  // the "-" between band and title
  static constexpr uint8_t kPlainAttribute = 0x07;      // labels, numbers, playlist entries
  static constexpr uint8_t kHighlightAttribute = 0x0E;  // the current playlist entry, yellow
  static constexpr uint8_t kBarAttribute = 0x0A;        // analyser bars, light green
  static constexpr uint8_t kBar = 0xBA;                 // a double vertical line

  enum class Channels { kMono, kStereo, kJointStereo };

  explicit PlayerScreenDouble(sim::Machine& machine) : machine_(machine) {}

  // The player starts or comes back: 80x50 colour text mode, everything set so far drawn.
  void Show();
  // The player has ended: an 80x25 front-end screen without the mark.
  void Hide();
  bool Shown() const { return shown_; }

  // Band and title on row 4 ("band - title", or the title alone without a band); the album on
  // row 5, followed by " (year)" when a year is given; an empty album leaves row 5 blank.
  void SetTrack(const std::string& band, const std::string& title, const std::string& album = "",
                const std::string& year = "");
  void SetTime(int minutes, int seconds);              // "MM:SS" on row 7, columns 58-62
  void SetBitRate(int kilobits);                       // "128kbit " on row 2, columns 51-58
  void SetSampleFormat(int bits, int rate, Channels);  // " 16 bit ", "44100", "S" at column 69
  void SetSpectrum(const std::array<uint8_t, kBands>& levels);  // 0 to 15; bars up from row 15
  // Volume, surround, speed, balance, bass and treble, right-aligned in three cells each.
  void SetMixer(const std::array<std::string, 6>& values);
  void SetPath(const std::string& path, const std::string& status = "PLAY");  // row 17, column 3
  // Entries numbered from 1 in columns 15-16; `highlighted` counts from 1, 0 for none. The list
  // scrolls so that the highlighted entry is on screen.
  void SetPlaylist(const std::vector<std::string>& entries, int highlighted);

  // Single cells for screens the setters do not make; rows and columns count from 1.
  void PutText(int row, int column, const std::string& text, uint8_t attribute = kPlainAttribute);
  void PutCell(int row, int column, uint8_t character, uint8_t attribute);
  uint8_t Character(int row, int column) const;
  uint8_t Attribute(int row, int column) const;
  std::string RowText(int row) const;  // the characters of a row, for failure messages

 private:
  enum class RateForm { kNone, kBitRate, kSampleFormat };

  void Draw();
  void DrawTrack();
  void DrawTime();
  void DrawBitRate();
  void DrawSpectrum();
  void DrawMixer();
  void DrawPath();
  void DrawPlaylist();
  void Blank(int row, int first, int last, uint8_t attribute = kPlainAttribute);
  uint32_t Linear(int row, int column) const;

  sim::Machine& machine_;
  bool shown_ = false;
  std::string band_, title_, album_, year_;
  std::string time_ = "00:00";
  RateForm rateForm_ = RateForm::kNone;
  int kilobits_ = 0, bits_ = 0, rate_ = 0;
  Channels channels_ = Channels::kStereo;
  std::array<uint8_t, kBands> levels_{};
  std::array<std::string, 6> mixer_{"100", "0", "100", "0", "0", "0"};
  std::string path_, status_ = "STOP";
  std::vector<std::string> playlist_;
  int highlighted_ = 0;
};

}  // namespace dev
