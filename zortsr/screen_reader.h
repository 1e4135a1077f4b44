// The player screen reader: the player data slots and how each is cut out of the player's screen.
//
// The player runs in an 80x50 colour text mode. Its page is read at B800:0000, two bytes per
// cell (character, then attribute); rows and columns are counted from 1 and rows up to 48 are
// read. The foreground colour of a cell is the low four bits of its attribute.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/gamepad.h"         // GamepadDecoder
#include "common/lcd.h"             // kSpectrumBandCount

// ---- Cells of the player's screen ----
uint8_t PlayerScreenCharacter(uint8_t row, uint8_t column);
uint8_t PlayerScreenAttribute(uint8_t row, uint8_t column);
inline uint8_t PlayerScreenForeground(uint8_t row, uint8_t column) {
  return uint8_t(PlayerScreenAttribute(row, column) & 0x0F);
}

constexpr uint8_t kSlotTextLength = 40;  // band, album and title, kept filled with spaces to 40

// The six mixer values in the order the mixer view reads and shows them.
enum class MixerValue : uint8_t { kVolume, kSurround, kSpeed, kBalance, kBass, kTreble };
constexpr uint8_t kMixerValueCount = 6;
constexpr uint8_t kMixerTextLength = 3;

using SlotText = BoundedString<kSlotTextLength>;
using MixerText = BoundedString<kMixerTextLength>;

// The player data slots, each with the copy of its previous value that the renderers compare
// against. All are empty or zero at start.
class PlayerScreen {
 public:
  explicit PlayerScreen(const GamepadDecoder& gamepad) : gamepad_(gamepad) {}

  BoundedString<2> TrackNumber{}, PreviousTrackNumber{};
  SlotText TrackTitle{}, PreviousTrackTitle{};
  SlotText BandText{}, PreviousBandText{};
  SlotText AlbumText{}, PreviousAlbumText{};
  BoundedString<5> PlayTime{}, PreviousPlayTime{};
  BoundedString<8> BitRateText{}, PreviousBitRateText{};
  uint8_t SpectrumLevels[kSpectrumBandCount]{};  // 0 to 15 per band
  uint8_t PreviousSpectrumLevels[kSpectrumBandCount]{};
  MixerText MixerTexts[kMixerValueCount]{};  // indexed by MixerValue
  MixerText PreviousMixerTexts[kMixerValueCount]{};
  BoundedString<79> MediaDirectory{};  // the directory of the playing file, no last backslash

  MixerText& Mixer(MixerValue value) { return MixerTexts[uint8_t(value)]; }
  const MixerText& Mixer(MixerValue value) const { return MixerTexts[uint8_t(value)]; }
  const MixerText& PreviousMixer(MixerValue value) const {
    return PreviousMixerTexts[uint8_t(value)];
  }

  // True when row 2, columns 34 to 36 show "Mpx".
  bool PlayerScreenShown() const;

  // The normal-view reading: track number, band and title, album, time, analyser levels and bit
  // rate, in this order, each after its previous value has been saved.
  void ReadNormalView();
  void ReadTrackNumber();
  void ReadBandAndTitle();
  void ReadAlbum();
  void ReadPlayTime();
  void ReadSpectrum();
  void ReadBitRate();

  // The mixer reading: each of the six texts after its previous copy has been saved.
  void ReadMixer();
  void ReadMixerValue(MixerValue value);

  // Fills MediaDirectory from the path on row 17 while it is empty; a filled one is kept.
  void ReadMediaDirectory();

  // A track forgotten (a view left): its number, title, time and bit rate become empty, so the
  // normal view draws them again.
  void ForgetTrack();
  // A disc forgotten (the player asked to stop or to change disc or directory): the directory,
  // the band and album and their previous copies become empty, so the next track's are read and
  // drawn afresh.
  void ForgetDisc();
  // Band and album emptied, their cells kept: the lines are sent again, as they stand, until the
  // player screen shows a band and album.
  void ForgetBandAndAlbum();
  // What goes when the player screen goes away: the track forgotten, the volume empty and the
  // levels 0. Band, album and directory stay.
  void ClearTrackSlots();

 private:
  void StartBandAtSeparator();
  void BlankAlbumYear();
  void ReadSampleFormat(const BoundedString<8>& raw);
  bool SpectrumFrozen() const;

  const GamepadDecoder& gamepad_;
};
