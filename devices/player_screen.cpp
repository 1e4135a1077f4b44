// The player-screen double: draws the player's screen from what it was told into video memory.
#include "devices/player_screen.h"

#include <cstdio>
#include <stdexcept>

#include "pc/bios_data.h"
#include "pc/sim/bios.h"

namespace dev {

namespace {

constexpr uint8_t kMarkAttribute = 0x0F;      // white
constexpr uint8_t kFrontEndAttribute = 0x1F;  // white on blue
// Both columns are inclusive, which leaves 73 - 34 + 1 = 40 characters for a line of text.
constexpr int kTextColumn = 34, kTextLastColumn = 73;
constexpr int kPlaylistFirstRow = 18;
// Bars have one row per level from row 1 down, so this is also the highest level SetSpectrum
// accepts.
constexpr int kSpectrumBottomRow = 15;

struct Place {
  int row, column;
};
// Volume, surround, speed, balance, bass and treble.
constexpr Place kMixerPlaces[6] = {{10, 67}, {13, 56}, {13, 61}, {13, 66}, {13, 71}, {13, 76}};

// The format must hold a single int conversion. Results beyond 15 characters are cut.
std::string Format(const char* format, int value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string RightAligned(const std::string& value, size_t width) {
  // The sizes are unsigned, so without this test a value that is too wide would wrap the
  // subtraction below into a huge padding.
  if (value.size() > width)
    throw std::invalid_argument("mixer value wider than its cells: " + value);
  return std::string(width - value.size(), ' ') + value;
}

// Each mark is two characters wide, so a new one overwrites both cells of the one before.
const char* ChannelMark(PlayerScreenDouble::Channels channels) {
  switch (channels) {
    case PlayerScreenDouble::Channels::kMono:
      return "M ";
    case PlayerScreenDouble::Channels::kStereo:
      return "S ";
    case PlayerScreenDouble::Channels::kJointStereo:
      return "JS";
  }
  return "  ";
}

}  // namespace

// Values set while the screen was hidden were only stored; Draw now paints them all.
void PlayerScreenDouble::Show() {
  machine_.Bios().SetTextMode(3, true);
  shown_ = true;
  Draw();
}

void PlayerScreenDouble::Hide() {
  machine_.Bios().SetTextMode(3, false);
  // From here the setters store without drawing, so they cannot paint over the front end's screen.
  // PutText and Blank do not look at shown_, which lets the two lines below still write.
  shown_ = false;
  Blank(1, 1, kColumns, kFrontEndAttribute);
  PutText(1, 3, "ZOR - choose a disc", kFrontEndAttribute);
}

void PlayerScreenDouble::SetTrack(const std::string& band, const std::string& title,
                                  const std::string& album, const std::string& year) {
  band_ = band;
  title_ = title;
  album_ = album;
  year_ = year;
  // As in the other setters, the value is stored in either case and drawn only while the player's
  // screen is up.
  if (shown_) DrawTrack();
}

void PlayerScreenDouble::SetTime(int minutes, int seconds) {
  time_ = Format("%02d", minutes) + ":" + Format("%02d", seconds);
  if (shown_) DrawTime();
}

void PlayerScreenDouble::SetBitRate(int kilobits) {
  // The form remembers which of the two rate setters was called last, and DrawBitRate shows that
  // one.
  rateForm_ = RateForm::kBitRate;
  kilobits_ = kilobits;
  if (shown_) DrawBitRate();
}

void PlayerScreenDouble::SetSampleFormat(int bits, int rate, Channels channels) {
  rateForm_ = RateForm::kSampleFormat;
  bits_ = bits;
  rate_ = rate;
  channels_ = channels;
  if (shown_) DrawBitRate();
}

void PlayerScreenDouble::SetSpectrum(const std::array<uint8_t, kBands>& levels) {
  // All levels are checked before any is stored, so a refused call leaves the previous spectrum in
  // place.
  for (uint8_t level : levels) {
    if (level > kSpectrumBottomRow) throw std::invalid_argument("analyser level above 15");
  }
  levels_ = levels;
  if (shown_) DrawSpectrum();
}

void PlayerScreenDouble::SetMixer(const std::array<std::string, 6>& values) {
  // Called only for its exception: a value wider than three characters is refused before mixer_
  // changes, so DrawMixer can rely on the widths.
  for (const std::string& value : values) RightAligned(value, 3);
  mixer_ = values;
  if (shown_) DrawMixer();
}

void PlayerScreenDouble::SetPath(const std::string& path, const std::string& status) {
  path_ = path;
  status_ = status;
  if (shown_) DrawPath();
}

void PlayerScreenDouble::SetPlaylist(const std::vector<std::string>& entries, int highlighted) {
  // Entries count from 1, and 0 means that none is highlighted.
  if (highlighted < 0 || highlighted > int(entries.size())) {
    throw std::invalid_argument("highlighted entry outside the playlist");
  }
  playlist_ = entries;
  highlighted_ = highlighted;
  if (shown_) DrawPlaylist();
}

void PlayerScreenDouble::PutText(int row, int column, const std::string& text, uint8_t attribute) {
  // Text that reaches the right edge is cut there and does not wrap to the next row. A row or
  // starting column outside the screen still throws in Linear.
  for (size_t i = 0; i < text.size() && column + int(i) <= kColumns; ++i) {
    PutCell(row, column + int(i), uint8_t(text[i]), attribute);
  }
}

void PlayerScreenDouble::PutCell(int row, int column, uint8_t character, uint8_t attribute) {
  // A text cell is two bytes in video memory, the character and then its attribute.
  const uint32_t at = Linear(row, column);
  machine_.WriteByte(at, character);
  machine_.WriteByte(at + 1, attribute);
}

uint8_t PlayerScreenDouble::Character(int row, int column) const {
  return machine_.ReadByte(Linear(row, column));
}

uint8_t PlayerScreenDouble::Attribute(int row, int column) const {
  return machine_.ReadByte(Linear(row, column) + 1);
}

std::string PlayerScreenDouble::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    const uint8_t c = Character(row, column);
    // Cells holding a zero byte read as spaces, so the row stays plain text.
    text += c == 0 ? ' ' : char(c);
  }
  return text;
}

void PlayerScreenDouble::Draw() {
  // This label belongs to no setter, so it is drawn only with the whole screen.
  PutText(2, 34, "Mpx", kMarkAttribute);
  DrawSpectrum();
  DrawBitRate();
  DrawTrack();
  DrawTime();
  DrawMixer();
  DrawPath();
  DrawPlaylist();
}

// Row 4: "band - title" with the "-" in light grey; row 5: "album (year)".
void PlayerScreenDouble::DrawTrack() {
  // Both rows are blanked first, or the end of a longer earlier title or album would remain.
  Blank(4, kTextColumn, kTextLastColumn, kTextAttribute);
  Blank(5, kTextColumn, kTextLastColumn, kTextAttribute);
  const int width = kTextLastColumn - kTextColumn + 1;
  if (band_.empty()) {
    PutText(4, kTextColumn, title_.substr(0, width), kTextAttribute);
  } else {
    const std::string line = (band_ + " - " + title_).substr(0, width);
    PutText(4, kTextColumn, line, kTextAttribute);
    // For a three-letter band the name fills columns 34 to 36, a space follows at 37 and the dash
    // stands at 34 + 3 + 1 = 38. It is written again there only to change its colour.
    const int separator = kTextColumn + int(band_.size()) + 1;
    // A long band name can push the dash past the cut line, and then no cell is recoloured.
    if (separator <= kTextLastColumn) PutCell(4, separator, '-', kSeparatorAttribute);
  }
  if (album_.empty()) return;
  const std::string album = year_.empty() ? album_ : album_ + " (" + year_ + ")";
  PutText(5, kTextColumn, album.substr(0, width), kTextAttribute);
}

void PlayerScreenDouble::DrawTime() {
  PutText(7, 58, time_);
}

// Row 2 shows "128kbit " at columns 51-58, or " 16 bit " there with the sample rate at 60-64
// and the channel mode at 69-70.
void PlayerScreenDouble::DrawBitRate() {
  // Clearing the whole span removes the sample rate and channel mark when the display goes back to
  // the shorter bit rate.
  Blank(2, 51, 70);
  if (rateForm_ == RateForm::kBitRate) {
    PutText(2, 51, Format("%3dkbit ", kilobits_));
  } else if (rateForm_ == RateForm::kSampleFormat) {
    PutText(2, 51, Format(" %2d bit ", bits_));
    PutText(2, 60, Format("%5d", rate_));
    PutText(2, 69, ChannelMark(channels_));
  }
}

// Band i is column i; a level of n is a bar of n double lines standing on row 15.
void PlayerScreenDouble::DrawSpectrum() {
  for (int band = 0; band < kBands; ++band) {
    for (int row = 1; row <= kSpectrumBottomRow; ++row) {
      // Level 3 fills the rows above 15 - 3 = 12, that is 13, 14 and 15. The other cells are
      // written as spaces, which erases a bar that has dropped.
      const bool bar = row > kSpectrumBottomRow - levels_[band];
      PutCell(row, band + 1, bar ? kBar : ' ', bar ? kBarAttribute : kPlainAttribute);
    }
  }
}

void PlayerScreenDouble::DrawMixer() {
  for (int i = 0; i < 6; ++i) {
    // The fixed width of three lets a shorter value cover a longer one, as when 95 replaces 100.
    PutText(kMixerPlaces[i].row, kMixerPlaces[i].column, RightAligned(mixer_[i], 3));
  }
}

void PlayerScreenDouble::DrawPath() {
  Blank(17, 1, kColumns);
  if (!path_.empty()) PutText(17, 3, status_ + " " + path_);
}

// Rows 18 to 48: "NN. entry" from column 15, the current entry in yellow.
void PlayerScreenDouble::DrawPlaylist() {
  // The list scrolls only as far as needed to put the highlighted entry on the last row. With the
  // 31 rows from 18 to 48, entry 40 makes the first one 40 - 31 + 1 = 10; up to entry 31 the list
  // starts at 1.
  const int first = highlighted_ > kPlaylistRows ? highlighted_ - kPlaylistRows + 1 : 1;
  for (int i = 0; i < kPlaylistRows; ++i) {
    const int row = kPlaylistFirstRow + i;
    const int entry = first + i;
    // Blanking comes before the end test, so rows left over from a longer playlist are cleared as
    // well.
    Blank(row, 1, kColumns);
    if (entry > int(playlist_.size())) continue;
    const uint8_t attribute = entry == highlighted_ ? kHighlightAttribute : kPlainAttribute;
    PutText(row, 15, Format("%02d", entry) + ". " + playlist_[entry - 1], attribute);
  }
}

void PlayerScreenDouble::Blank(int row, int first, int last, uint8_t attribute) {
  // Both ends are inclusive.
  for (int column = first; column <= last; ++column) PutCell(row, column, ' ', attribute);
}

uint32_t PlayerScreenDouble::Linear(int row, int column) const {
  // This check guards every cell access, so a wrong position cannot reach memory outside the text
  // screen.
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    throw std::out_of_range("cell outside the 80x50 screen");
  }
  // A real-mode segment starts at 16 times its number. On 80 columns, row 2 column 34 lies (80 +
  // 33) * 2 = 226 bytes after that.
  return uint32_t(kColorTextSegment) * 16 + uint32_t((row - 1) * kColumns + (column - 1)) * 2;
}

}  // namespace dev
