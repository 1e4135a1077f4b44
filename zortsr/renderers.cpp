// The line renderers: the normal view's lines and the mixer view, written only where they changed.
#include "zortsr/renderers.h"

#include <cstring>  // memcmp

namespace {

// The combined time, analyser and bit-rate line: the time from column 1, the analyser from
// column 7 over all but 12 columns, the bit rate from 4 columns before the right edge.
constexpr uint8_t kTsbSpectrumColumn = 7;
constexpr uint8_t kTsbReservedColumns = 12;
constexpr uint8_t kTsbBitRateFromRight = 4;
constexpr uint8_t kTsbBitRateCells = kTsbBitRateFromRight + 1;  // to the right edge
// Cells before the title on a track-number line: two digits and a space.
constexpr uint8_t kTrackNumberCells = 3;

template <uint8_t N>
bool Differs(const BoundedString<N>& a, const BoundedString<N>& b) {
  return !a.Equals(b.View());
}

// Column arithmetic on narrow LCDs that the layouts were not made for stays on the display.
uint8_t AtLeastOne(int column) {
  return column < 1 ? 1 : uint8_t(column);
}

struct MixerField {
  MixerValue value;
  const char* label;
  bool right;  // in the right-hand column
  uint8_t row;
};
constexpr MixerField kMixerFields[kMixerValueCount] = {
    {MixerValue::kVolume, "Vol:", false, 1}, {MixerValue::kSurround, "Sur:", true, 1},
    {MixerValue::kSpeed, "Spd:", false, 2},  {MixerValue::kBalance, "Bal:", true, 2},
    {MixerValue::kBass, "Bas:", false, 3},   {MixerValue::kTreble, "Trb:", true, 3},
};
constexpr uint8_t kMixerLabelLength = 4;

}  // namespace

ChangeFlags LineRenderers::ComputeChanges() const {
  const PlayerScreen& s = screen_;
  ChangeFlags changed{};
  changed.track = Differs(s.TrackNumber, s.PreviousTrackNumber) ||
                  Differs(s.TrackTitle, s.PreviousTrackTitle) ||
                  Differs(s.BitRateText, s.PreviousBitRateText);
  changed.band = Differs(s.BandText, s.PreviousBandText);
  changed.album = Differs(s.AlbumText, s.PreviousAlbumText);
  changed.time = Differs(s.PlayTime, s.PreviousPlayTime);
  changed.analyser = memcmp(s.SpectrumLevels, s.PreviousSpectrumLevels, kSpectrumBandCount) != 0;
  return changed;
}

void LineRenderers::RenderNormalView() {
  screen_.ReadNormalView();
  const ChangeFlags changed = ComputeChanges();
  if (!config_.LcdConfigured) return;
  // Only the first four rows have a line mode.
  const uint8_t rows =
      config_.lcd.LcdHeight < kLcdLineCount ? config_.lcd.LcdHeight : kLcdLineCount;
  for (uint8_t row = 1; row <= rows; ++row)
    RenderLine(row, config_.lcd.LineModes[row - 1], changed);
}

// Sends the first `count` cells of a slot, whatever its current length: an emptied band or album
// goes on showing what was last stored. Never more cells than the slot has.
void LineRenderers::SendCells(const char* cells, uint8_t capacity, uint8_t count) {
  if (count > capacity) count = capacity;
  lcd_.LcdSendText(TextView{cells, count});
}

void LineRenderers::RenderLine(uint8_t row, LineMode mode, const ChangeFlags& changed) {
  const PlayerScreen& s = screen_;
  switch (mode) {
    case LineMode::kBand:
      if (!changed.band) return;
      lcd_.LcdGoto(1, row);
      SendCells(s.BandText.cells, s.BandText.kCapacity, Width());
      return;
    case LineMode::kAlbum:
      if (!changed.album) return;
      lcd_.LcdGoto(1, row);
      SendCells(s.AlbumText.cells, s.AlbumText.kCapacity, Width());
      return;
    case LineMode::kTrackName:
      if (!changed.track) return;
      lcd_.LcdGoto(1, row);
      SendCells(s.TrackTitle.cells, s.TrackTitle.kCapacity, Width());
      return;
    case LineMode::kTrackNumberAndName:
      if (!changed.track) return;
      lcd_.LcdGoto(1, row);
      SendCells(s.TrackNumber.cells, s.TrackNumber.kCapacity, s.TrackNumber.kCapacity);
      lcd_.LcdSendByte(' ');
      SendCells(s.TrackTitle.cells, s.TrackTitle.kCapacity,
                Width() > kTrackNumberCells ? uint8_t(Width() - kTrackNumberCells) : 0);
      return;
    case LineMode::kSpectrumAnalyzer:
      if (changed.analyser) lcd_.LcdDrawSpectrum(1, row, Width(), s.SpectrumLevels);
      return;
    case LineMode::kTimeSpectrumBitrate:
      RenderTimeSpectrumBitrate(row, changed);
      return;
    default:
      return;  // blank, or a number no line mode has
  }
}

void LineRenderers::RenderTimeSpectrumBitrate(uint8_t row, const ChangeFlags& changed) {
  const PlayerScreen& s = screen_;
  if (changed.time) {
    lcd_.LcdGoto(1, row);
    lcd_.LcdSendText(s.PlayTime.View());
  }
  if (changed.analyser) {
    const uint8_t width =
        Width() > kTsbReservedColumns ? uint8_t(Width() - kTsbReservedColumns) : 0;
    lcd_.LcdDrawSpectrum(kTsbSpectrumColumn, row, width, s.SpectrumLevels);
  }
  if (changed.track) {
    lcd_.LcdGoto(AtLeastOne(Width() - kTsbBitRateFromRight), row);
    lcd_.LcdSendText(s.BitRateText.View());
    // The field is written whole: a shorter text ("352K" after "1411K") blanks the cells the
    // longer one used.
    for (uint8_t cell = s.BitRateText.length; cell < kTsbBitRateCells; ++cell) {
      lcd_.LcdSendByte(' ');
    }
  }
}

void LineRenderers::RenderMixerView() {
  if (!config_.LcdConfigured) return;
  const uint8_t left = uint8_t(Width() / 10);
  const int right = Width() - kMixerLabelLength - 1 - left;
  for (const MixerField& field : kMixerFields) {
    screen_.ReadMixerValue(field.value);
    const MixerText& text = screen_.Mixer(field.value);
    if (text.Equals(screen_.PreviousMixer(field.value).View())) continue;
    if (field.row > 2 && config_.lcd.LcdHeight <= 2) continue;  // read, compared, not drawn
    lcd_.LcdGoto(AtLeastOne(field.right ? right : left), field.row);
    lcd_.LcdSendText(TextView{field.label, kMixerLabelLength});
    lcd_.LcdSendText(text.View());
  }
}
