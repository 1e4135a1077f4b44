// The player screen reader: cuts band, title, album, time, bit rate, analyser levels, mixer
// values and the directory of the playing file out of the player's text screen.
#include "zortsr/screen_reader.h"

#include <cstring>  // memcmp, memcpy, memset

#include "common/find_char.h"  // FindChar
#include "common/text.h"       // DecimalValue
#include "pc/bios_data.h"      // kColorTextSegment
#include "pc/pc.h"             // PcPeekByte, PcCopyFromFar

namespace {

constexpr uint16_t kBytesPerRow = 160;  // 80 cells of character and attribute

// Where the player shows what.
constexpr uint8_t kMarkRow = 2, kMarkColumn = 34;  // "Mpx"
constexpr uint8_t kBandTitleRow = 4, kAlbumRow = 5;
constexpr uint8_t kTextFirstColumn = 34, kTextLastColumn = 73;
static_assert(kTextLastColumn - kTextFirstColumn + 1 == kSlotTextLength, "a text cell a column");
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

// The characters of `count` cells of `row` from `firstColumn` on.
void ReadCharacters(char* into, uint8_t row, uint8_t firstColumn, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) into[i] = ScreenChar(row, uint8_t(firstColumn + i));
}

// `into` becomes the characters of `count` cells, as many as it holds.
template <uint8_t N>
void ReadCells(BoundedString<N>& into, uint8_t row, uint8_t firstColumn, uint8_t count) {
  into.length = count < N ? count : N;
  ReadCharacters(into.cells, row, firstColumn, into.length);
}

void FillWithSpaces(SlotText& text) {
  while (text.Append(' ')) {
  }
}

// The playlist entry that the player highlights is drawn in a colour other than black, light
// grey and white.
bool HighlightColour(uint8_t colour) {
  constexpr uint16_t kPlainColours = 1u << 0 | 1u << 7 | 1u << 15;
  return ((kPlainColours >> colour) & 1) == 0;
}

// Up to 40 cells of one row, character and attribute each, taken from the screen in one block
// copy: a reading that looks at many cells of a row costs one far copy, not a far read a cell.
struct RowCells {
  char bytes[2 * kSlotTextLength];

  char Character(uint8_t i) const { return bytes[2 * i]; }
  uint8_t Foreground(uint8_t i) const { return uint8_t(bytes[2 * i + 1] & 0x0F); }
  // A character of the band, title or album lines, where 00h stands for a space.
  char TextCharacter(uint8_t i) const {
    const char c = Character(i);
    return c == 0 ? ' ' : c;
  }
};

void ReadRowCells(RowCells& into, uint8_t row, uint8_t firstColumn, uint8_t count) {
  PcCopyFromFar(into.bytes, FarPtr{CellOffset(row, firstColumn), kColorTextSegment},
                uint16_t(2 * count));
}

// Gives each band that has no level yet and shows a bar in `cells`, a row of the analyser read
// from its first column, the level `level`. The bar is searched for in the block of characters
// and attributes, so that a row without one costs a single search; one found in an attribute
// is passed over.
void MarkBarTops(const RowCells& cells, uint8_t level, uint8_t (&levels)[kSpectrumBandCount]) {
  const char* from = cells.bytes;
  const char* const end = cells.bytes + 2 * kSpectrumBandCount;
  while (const char* const bar = FindChar(from, uint16_t(end - from), char(kAnalyserBar))) {
    const uint16_t at = uint16_t(bar - cells.bytes);
    if (at % 2 == 0 && levels[at / 2] == 0) levels[at / 2] = level;
    from = bar + 1;
  }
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
  char mark[3];
  ReadCharacters(mark, kMarkRow, kMarkColumn, sizeof mark);
  return memcmp(mark, "Mpx", sizeof mark) == 0;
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
  RowCells cells;
  ReadRowCells(cells, kBandTitleRow, kTextFirstColumn, kSlotTextLength);
  for (uint8_t i = 0; i < kSlotTextLength; ++i) {
    const char c = cells.TextCharacter(i);
    if (c == '-' && cells.Foreground(i) == kSeparatorColour) {
      StartBandAtSeparator();
      ++i;  // the blank after the separator
    } else {
      TrackTitle.Append(c);
    }
  }
  FillWithSpaces(TrackTitle);
}

void PlayerScreen::StartBandAtSeparator() {
  PreviousBandText = BandText;
  BandText = TrackTitle;
  if (!BandText.Empty()) --BandText.length;  // the blank before the separator
  TrackTitle.Clear();
  FillWithSpaces(BandText);
}

// A blank first cell means the player shows no album: the one read before stays.
void PlayerScreen::ReadAlbum() {
  const char first = ScreenChar(kAlbumRow, kTextFirstColumn);
  if (first == ' ' || first == 0) return;
  PreviousAlbumText = AlbumText;
  RowCells cells;
  ReadRowCells(cells, kAlbumRow, kTextFirstColumn, kSlotTextLength);
  for (uint8_t i = 0; i < kSlotTextLength; ++i) AlbumText.cells[i] = cells.TextCharacter(i);
  AlbumText.length = kSlotTextLength;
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

// Band i is column i + 1; the first row from the top showing a bar there gives its level: a bar
// reaching up to row 1 is level 15, an empty column level 0.
void PlayerScreen::ReadSpectrum() {
  memcpy(PreviousSpectrumLevels, SpectrumLevels, sizeof SpectrumLevels);
  memset(SpectrumLevels, 0, sizeof SpectrumLevels);
  if (SpectrumFrozen()) {
    memset(PreviousSpectrumLevels, 0, sizeof PreviousSpectrumLevels);
    return;
  }
  static_assert(kSpectrumBandCount <= kSlotTextLength, "a row of bands fits one block");
  RowCells cells;
  for (uint8_t row = 1; row <= kAnalyserLastRow; ++row) {
    ReadRowCells(cells, row, 1, kSpectrumBandCount);
    MarkBarTops(cells, uint8_t(kAnalyserLastRow + 1 - row), SpectrumLevels);
  }
}

void PlayerScreen::ReadBitRate() {
  PreviousBitRateText = BitRateText;
  BoundedString<8> raw;
  ReadCells(raw, kBitRateRow, kBitRateColumn, 8);
  if (ShowsSampleFormat(raw)) {
    ReadSampleFormat(raw);
    return;
  }
  // Five characters: those after a "/" in the third place, else the first three and "Kb".
  const char* text = &raw.cells[3];
  if (raw.At(3) != '/') {
    text = raw.cells;
    memcpy(&raw.cells[3], "Kb", 2);
  }
  BitRateText.Assign(TextView{text, 5});
}

// A sample format (bits, rate, stereo) is turned into its bit rate in kilobits: rate div 100 x
// bits, doubled for stereo, div 10, in 16 bits as the player's numbers are.
void PlayerScreen::ReadSampleFormat(const BoundedString<8>& raw) {
  uint8_t bits = 0;
  if (IsAtOrAboveZero(raw.At(2))) bits = uint8_t(DigitValue(raw.At(2)) * 10);
  if (IsAtOrAboveZero(raw.At(3))) bits = uint8_t(bits + DigitValue(raw.At(3)));
  // The rate in its five cells, then the channel marks.
  char rateAndChannels[kJointChannelColumn - kRateColumn + 1];
  ReadCharacters(rateAndChannels, kBitRateRow, kRateColumn, sizeof rateAndChannels);
  uint16_t value = uint16_t((DecimalValue(TextView{rateAndChannels, 5}) / 100) * bits);
  if (rateAndChannels[kChannelColumn - kRateColumn] == 'S' ||
      rateAndChannels[kJointChannelColumn - kRateColumn] == 'S') {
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
