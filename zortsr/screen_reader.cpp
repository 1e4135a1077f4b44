// The player screen reader: cuts band, title, album, time, bit rate, analyser levels, mixer
// values and the directory of the playing file out of the player's text screen.
#include "zortsr/screen_reader.h"

#include <cstring>  // memcmp, memset

#include "common/text.h"   // DecimalValue
#include "pc/bios_data.h"  // kColorTextSegment
#include "pc/pc.h"         // PcPeekByte

namespace {

constexpr uint16_t kBytesPerRow = 160;  // 80 cells of character and attribute

// Where the player shows what.
constexpr uint8_t kMarkRow = 2, kMarkColumn = 34;  // "Mpx"
constexpr uint8_t kBandTitleRow = 4, kAlbumRow = 5;
constexpr uint8_t kTextFirstColumn = 34, kTextLastColumn = 73;
constexpr uint8_t kSeparatorColour = 7;  // the "-" between band and title
constexpr uint8_t kTimeRow = 7, kTimeColumn = 58;
constexpr uint8_t kBitRateRow = 2, kBitRateColumn = 51, kRateColumn = 60;
constexpr uint8_t kChannelColumn = 69, kJointChannelColumn = 70;  // "S": stereo
constexpr uint8_t kAnalyserLastRow = 15;
constexpr uint8_t kAnalyserBar = 0xBA;  // a double vertical line
constexpr uint8_t kPathRow = 17, kPathFirstColumn = 2, kPathLastColumn = 79;
constexpr uint8_t kPlaylistFirstRow = 18, kLastReadRow = 48, kTrackNumberColumn = 15;

struct Cell {
  uint8_t row, column;
};
constexpr Cell kMixerCells[kMixerValueCount] = {
    {10, 67},  // volume
    {13, 56},  // surround
    {13, 61},  // speed
    {13, 66},  // balance
    {13, 71},  // bass
    {13, 76},  // treble
};

uint16_t CellOffset(uint8_t row, uint8_t column) {
  return uint16_t((row - 1) * kBytesPerRow + (column - 1) * 2);
}

char ScreenChar(uint8_t row, uint8_t column) {
  return char(PlayerScreenCharacter(row, column));
}

// A character of the band, title or album lines, where 00h stands for a space.
char TextChar(uint8_t row, uint8_t column) {
  const char c = ScreenChar(row, column);
  return c == 0 ? ' ' : c;
}

template <uint8_t N>
void ReadCells(BoundedString<N>& into, uint8_t row, uint8_t firstColumn, uint8_t count) {
  into.Clear();
  for (uint8_t i = 0; i < count; ++i) into.Append(ScreenChar(row, uint8_t(firstColumn + i)));
}

void FillWithSpaces(SlotText& text) {
  while (text.Append(' ')) {
  }
}

// The playlist entry that the player highlights is drawn in a colour other than black, light
// grey and white.
bool HighlightColour(uint8_t colour) {
  return colour != 0 && colour != 7 && colour != 15;
}

// The first analyser row showing a bar in `column`; one beyond the last row when none does.
uint8_t TopBarRow(uint8_t column) {
  uint8_t row = 1;
  while (row <= kAnalyserLastRow && PlayerScreenCharacter(row, column) != kAnalyserBar) ++row;
  return row;
}

// A bit rate is shown as "128kbit" and a sample format as " 16 bit": both have "bit" at
// positions 5 to 7, the "k" before it tells them apart.
bool ShowsSampleFormat(const BoundedString<8>& raw) {
  return memcmp(&raw.cells[4], "bit", 3) == 0 && raw.At(4) != 'k';
}

// The digits of the sample format's bit count: a character below "0" is no digit, any other
// counts its code minus 30h, in 8 bits.
bool IsAtOrAboveZero(char c) {
  return uint8_t(c) >= uint8_t('0');
}
uint8_t DigitValue(char c) {
  return uint8_t(uint8_t(c) - 0x30);
}

template <uint8_t N>
void AppendDecimal(BoundedString<N>& into, uint16_t value) {
  char digits[5];
  uint8_t count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value = uint16_t(value / 10);
  } while (value != 0);
  while (count > 0) into.Append(digits[--count]);
}

}  // namespace

uint8_t PlayerScreenCharacter(uint8_t row, uint8_t column) {
  return PcPeekByte(kColorTextSegment, CellOffset(row, column));
}

uint8_t PlayerScreenAttribute(uint8_t row, uint8_t column) {
  return PcPeekByte(kColorTextSegment, uint16_t(CellOffset(row, column) + 1));
}

bool PlayerScreen::PlayerScreenShown() const {
  return ScreenChar(kMarkRow, kMarkColumn) == 'M' && ScreenChar(kMarkRow, kMarkColumn + 1) == 'p' &&
         ScreenChar(kMarkRow, kMarkColumn + 2) == 'x';
}

void PlayerScreen::ReadNormalView() {
  ReadTrackNumber();
  ReadBandAndTitle();
  ReadAlbum();
  ReadPlayTime();
  ReadSpectrum();
  ReadBitRate();
}

void PlayerScreen::ReadTrackNumber() {
  PreviousTrackNumber = TrackNumber;
  uint8_t row = kPlaylistFirstRow;
  while (row < kLastReadRow && !HighlightColour(PlayerScreenForeground(row, kTrackNumberColumn))) {
    ++row;
  }
  ReadCells(TrackNumber, row, kTrackNumberColumn, 2);
}

// Row 4 holds "band - title"; each "-" in colour 7 starts the band anew from the text before it.
void PlayerScreen::ReadBandAndTitle() {
  PreviousTrackTitle = TrackTitle;
  TrackTitle.Clear();
  for (uint8_t column = kTextFirstColumn; column <= kTextLastColumn; ++column) {
    const char c = TextChar(kBandTitleRow, column);
    if (c == '-' && PlayerScreenForeground(kBandTitleRow, column) == kSeparatorColour) {
      StartBandAtSeparator();
      ++column;  // the blank after the separator
    } else {
      TrackTitle.Append(c);
    }
  }
  FillWithSpaces(TrackTitle);
}

void PlayerScreen::StartBandAtSeparator() {
  PreviousBandText = BandText;
  BandText = TrackTitle;
  BandText.Delete(BandText.length, 1);  // the blank before the separator
  TrackTitle.Clear();
  FillWithSpaces(BandText);
}

// A blank first cell means the player shows no album: the one read before stays.
void PlayerScreen::ReadAlbum() {
  const char first = ScreenChar(kAlbumRow, kTextFirstColumn);
  if (first == ' ' || first == 0) return;
  PreviousAlbumText = AlbumText;
  AlbumText.Clear();
  for (uint8_t column = kTextFirstColumn; column <= kTextLastColumn; ++column) {
    AlbumText.Append(TextChar(kAlbumRow, column));
  }
  BlankAlbumYear();
}

// "(1975)" at the end of the album becomes six spaces; the last ")" decides.
void PlayerScreen::BlankAlbumYear() {
  for (uint8_t p = kSlotTextLength; p >= 6; --p) {
    if (AlbumText.At(p) != ')') continue;
    if (AlbumText.At(uint8_t(p - 5)) == '(') memset(&AlbumText.cells[p - 6], ' ', 6);
    return;
  }
}

void PlayerScreen::ReadPlayTime() {
  PreviousPlayTime = PlayTime;
  ReadCells(PlayTime, kTimeRow, kTimeColumn, 5);
}

// Holding Left or Right on the pad shows the analyser as empty.
bool PlayerScreen::SpectrumFrozen() const {
  return gamepad_.PadHeld(GamepadInput::kLeft) || gamepad_.PadHeld(GamepadInput::kRight);
}

// Band i is column i; a bar reaching up to row 1 is level 15, an empty column level 0.
void PlayerScreen::ReadSpectrum() {
  const bool frozen = SpectrumFrozen();
  for (uint8_t band = 0; band < kSpectrumBandCount; ++band) {
    if (frozen) {
      SpectrumLevels[band] = 0;
      PreviousSpectrumLevels[band] = 0;
    } else {
      PreviousSpectrumLevels[band] = SpectrumLevels[band];
      SpectrumLevels[band] = uint8_t(kAnalyserLastRow + 1 - TopBarRow(uint8_t(band + 1)));
    }
  }
}

void PlayerScreen::ReadBitRate() {
  PreviousBitRateText = BitRateText;
  BoundedString<8> raw{};
  ReadCells(raw, kBitRateRow, kBitRateColumn, 8);
  if (ShowsSampleFormat(raw)) {
    ReadSampleFormat(raw);
  } else if (raw.At(3) == '/') {
    BitRateText.Assign(TextView{&raw.cells[3], 5});
  } else {
    BitRateText.Assign(TextView{raw.cells, 3});
    BitRateText.Append(View("Kb"));
  }
}

// A sample format (bits, rate, stereo) is turned into its bit rate in kilobits: rate div 100 x
// bits, doubled for stereo, div 10, in 16 bits as the player's numbers are.
void PlayerScreen::ReadSampleFormat(const BoundedString<8>& raw) {
  uint8_t bits = 0;
  if (IsAtOrAboveZero(raw.At(2))) bits = uint8_t(DigitValue(raw.At(2)) * 10);
  if (IsAtOrAboveZero(raw.At(3))) bits = uint8_t(bits + DigitValue(raw.At(3)));
  BoundedString<5> rateText{};
  ReadCells(rateText, kBitRateRow, kRateColumn, 5);
  uint16_t value = uint16_t((DecimalValue(rateText.View()) / 100) * bits);
  if (ScreenChar(kBitRateRow, kChannelColumn) == 'S' ||
      ScreenChar(kBitRateRow, kJointChannelColumn) == 'S') {
    value = uint16_t(value * 2);
  }
  BitRateText.Clear();
  AppendDecimal(BitRateText, uint16_t(value / 10));
  BitRateText.Append('K');
}

void PlayerScreen::ReadMixer() {
  for (uint8_t i = 0; i < kMixerValueCount; ++i) ReadMixerValue(MixerValue(i));
}

void PlayerScreen::ReadMixerValue(MixerValue value) {
  const uint8_t i = uint8_t(value);
  PreviousMixerTexts[i] = MixerTexts[i];
  ReadCells(MixerTexts[i], kMixerCells[i].row, kMixerCells[i].column, kMixerTextLength);
}

// Row 17 shows the path of the playing file; the directory runs from the drive letter before
// the first ":" to just before the last "\".
void PlayerScreen::ReadMediaDirectory() {
  if (!MediaDirectory.Empty()) return;
  uint8_t backslash = kPathLastColumn;
  while (backslash >= kPathFirstColumn && ScreenChar(kPathRow, backslash) != '\\') --backslash;
  if (backslash < kPathFirstColumn) return;
  uint8_t colon = kPathFirstColumn;
  while (colon <= kPathLastColumn && ScreenChar(kPathRow, colon) != ':') ++colon;
  if (colon > kPathLastColumn) return;
  const uint8_t drive = uint8_t(colon - 1);
  if (drive == 1 || drive >= backslash - 1) return;
  ReadCells(MediaDirectory, kPathRow, drive, uint8_t(backslash - drive));
}

void PlayerScreen::ForgetTrack() {
  TrackNumber.Clear();
  TrackTitle.Clear();
  PlayTime.Clear();
  BitRateText.Clear();
}

void PlayerScreen::ForgetDisc() {
  MediaDirectory.Clear();
  ForgetBandAndAlbum();
  PreviousBandText.Clear();
  PreviousAlbumText.Clear();
}

void PlayerScreen::ForgetBandAndAlbum() {
  BandText.Clear();
  AlbumText.Clear();
}

void PlayerScreen::ClearTrackSlots() {
  ForgetTrack();
  Mixer(MixerValue::kVolume).Clear();
  memset(SpectrumLevels, 0, sizeof SpectrumLevels);
}
