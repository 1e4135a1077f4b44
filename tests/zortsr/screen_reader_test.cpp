// Tests of the player screen reader against the player-screen double and hand-poked cells.
#include "zortsr/screen_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/gamepad.h"
#include "devices/player_screen.h"
#include "pc/sim/machine.h"

namespace {

using dev::PlayerScreenDouble;

// The gamepad must stay declared before the screen: the screen's initialiser takes it, and members
// are built in declaration order. Main is empty because the tests call the reader's methods
// directly.
struct Host {
  GamepadDecoder gamepad;
  PlayerScreen screen{gamepad};
  void Main() {}
};

template <uint8_t N>
std::string Text(const BoundedString<N>& text) {
  // Built from the length, not up to a terminator, so trailing blanks and NUL cells stay in the
  // result and count in the comparisons.
  return std::string(text.cells, text.length);
}

// Fills a text out to the full slot width, the form in which band, title and album slots are
// compared. The text may not be longer than kSlotTextLength: the unsigned subtraction would wrap
// to a huge count.
std::string Padded(const std::string& text) {
  return text + std::string(kSlotTextLength - text.size(), ' ');
}

// As a text-mode attribute this is light cyan on black. What matters here is that it differs from
// 0x07, the light grey that turns a hyphen into a separator.
constexpr uint8_t kTitleColour = 0x0B;

// The cases of the tables below print as their names.
template <class Case>
requires requires(const Case& c) {
  // Limits the printer to types with a `name` member. HighlightCase has none and brings its own
  // operator further down.
  c.name;
}
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

class ScreenReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { player.Show(); }
  // Ends the program begun for `host` while the machine and the player double still exist; the
  // fixture's members are destroyed after this.
  void TearDown() override { pc.End(); }

  // Row 4 as `text` in the title colour, with light grey ("-" separators) at `greyColumns`.
  void PutRow4(const std::string& text, const std::set<int>& greyColumns) {
    // The padding overwrites what a longer text left in the row, so a test can write the row
    // several times. The text goes first because the loop below reads each character back from the
    // screen and changes just its colour. The columns are screen columns, not offsets: in "Band -
    // Title" the hyphen is the sixth character, at 34 + 5 = 39.
    player.PutText(4, 34, Padded(text), kTitleColour);
    for (int column : greyColumns) player.PutCell(4, column, player.Character(4, column), 0x07);
  }
  void PutAlbumRow(const std::string& text) { player.PutText(5, 34, Padded(text), kTitleColour); }
  // Hands out a reference, so a test sets an input's state by assignment and no bytes have to pass
  // through the decoder.
  GamepadInputState& Pad(GamepadInput input) { return host.gamepad.TaskInput(input); }

  // The order of these members matters: the player double and the host are both made from the
  // machine, and `screen` is a shortcut into the host.
  sim::Machine pc;
  PlayerScreenDouble player{pc};
  Host& host = pc.Begin<Host>("");
  PlayerScreen& screen = host.screen;
};

TEST_F(ScreenReaderTest, PlayerScreenIsRecognisedByItsMarkAlone) {
  EXPECT_TRUE(screen.PlayerScreenShown());
  player.Hide();
  EXPECT_FALSE(screen.PlayerScreenShown());
  // With the player hidden, these three characters at row 2, column 34 are enough to be taken for
  // its screen. The upper-case variant below is refused, so the comparison is case-sensitive.
  player.PutText(2, 34, "Mpx", 0x1F);  // another program that happens to show the mark
  EXPECT_TRUE(screen.PlayerScreenShown());
  player.PutText(2, 34, "MPX", 0x1F);
  EXPECT_FALSE(screen.PlayerScreenShown());
}

TEST_F(ScreenReaderTest, BandAndTitleAreSplitAtTheGreySeparator) {
  // "Nightbirds" fills columns 34 to 43 and a blank follows, so the separator stands in column 45,
  // which is the 34 + 11 recoloured below.
  player.SetTrack("Nightbirds", "Blue Hour");
  screen.ReadBandAndTitle();
  EXPECT_EQ(Text(screen.BandText), Padded("Nightbirds"));
  EXPECT_EQ(Text(screen.TrackTitle), Padded("Blue Hour"));

  // The same hyphen in the title colour is an ordinary character: all of it is the title.
  player.PutCell(4, 34 + 11, '-', kTitleColour);
  screen.ReadBandAndTitle();
  EXPECT_EQ(Text(screen.TrackTitle), Padded("Nightbirds - Blue Hour"));
  EXPECT_EQ(Text(screen.BandText), Padded("Nightbirds"));  // kept from the read before
}

struct BandTitleCase {
  const char* name;
  std::string row4;
  // Screen columns, counted from the left edge and not from the start of the text at column 34.
  std::set<int> greyColumns;
  std::string band;  // before padding; the band read before is "Old"
  // Stays "Old" unless the row has several separators. In "A - B - C" the first one makes "A" the
  // band and "Old" the previous one; the second then moves "A" here and makes "B" the band.
  std::string previousBand;
  std::string title;
};

class BandTitleTest : public ScreenReaderTest,
                      public ::testing::WithParamInterface<BandTitleCase> {};

TEST_P(BandTitleTest, CutsBandAndTitle) {
  const BandTitleCase& c = GetParam();
  // Gives both band slots a known value, so a case without a separator can tell a kept band from
  // one that was emptied. The hyphen of "Old - x" is in column 34 + 4 = 38.
  PutRow4("Old - x", {38});
  screen.ReadBandAndTitle();
  screen.ReadBandAndTitle();  // "Old" is now also the previous band
  PutRow4(c.row4, c.greyColumns);
  screen.ReadBandAndTitle();
  EXPECT_EQ(Text(screen.BandText), Padded(c.band)) << player.RowText(4);
  EXPECT_EQ(Text(screen.PreviousBandText), Padded(c.previousBand));
  EXPECT_EQ(Text(screen.TrackTitle), Padded(c.title));
}

// The cell before a separator is dropped as well as the one after it. In SeparatorInLastCell the
// row holds 39 letters and a hyphen in column 34 + 39 = 73, yet the band has 38 letters and the
// title is blank. With the separator in column 34 there is nothing before it, so the band becomes
// blank and does not keep "Old".
INSTANTIATE_TEST_SUITE_P(
    Row4, BandTitleTest,
    ::testing::Values(
        BandTitleCase{"GreyHyphen", "Band - Title", {39}, "Band", "Old", "Title"},
        BandTitleCase{"NoSeparatorKeepsBand", "Just a title", {}, "Old", "Old", "Just a title"},
        BandTitleCase{
            "GreyCharacterOtherThanHyphen", "Band = Title", {39}, "Old", "Old", "Band = Title"},
        // Each separator starts the band anew from the text since the one before.
        BandTitleCase{"TwoSeparators", "A - B - C", {36, 40}, "B", "A", "C"},
        // The character after a separator is skipped whatever it is.
        BandTitleCase{"SkipsCellAfterSeparator", "Band -XTitle", {39}, "Band", "Old", "Title"},
        BandTitleCase{"SeparatorFirst", "- Title", {34}, "", "Old", "Title"},
        BandTitleCase{"SeparatorInLastCell",
                      std::string(39, 'b') + "-",
                      {73},
                      std::string(38, 'b'),
                      "Old",
                      ""}),
    [](const auto& info) { return info.param.name; });

// The row reads "AB - CD" from column 34, so the NULs replace "B" in column 35 and "C" in column
// 39, and in the album row "F". The title keeps a leading blank where "C" was. Text() would carry
// a leftover NUL into the comparison and fail it.
TEST_F(ScreenReaderTest, NulCellsInBandTitleAndAlbumReadAsSpaces) {
  player.SetTrack("AB", "CD", "EF");
  player.PutCell(4, 35, 0x00, kTitleColour);
  player.PutCell(4, 39, 0x00, kTitleColour);
  player.PutCell(5, 35, 0x00, kTitleColour);
  screen.ReadBandAndTitle();
  screen.ReadAlbum();
  EXPECT_EQ(Text(screen.BandText), Padded("A"));
  EXPECT_EQ(Text(screen.TrackTitle), Padded(" D"));
  EXPECT_EQ(Text(screen.AlbumText), Padded("E"));
}

struct AlbumCase {
  const char* name;
  std::string row5;
  std::string album;
};

class AlbumTest : public ScreenReaderTest, public ::testing::WithParamInterface<AlbumCase> {};

// The year and its parentheses are overwritten with blanks, not cut out, so the text after them
// keeps its place: "(1999) Live" becomes six blanks, the blank that was there already, and "Live".
TEST_P(AlbumTest, BlanksAYearInParentheses) {
  PutAlbumRow(GetParam().row5);
  screen.ReadAlbum();
  EXPECT_EQ(Text(screen.AlbumText), Padded(GetParam().album));
}

// The kept texts fix the distance between the parentheses: four characters match, while two in
// "(75)" and five in "(19750)" do not. In "Hits (1975) (Remaster)" the last closing parenthesis
// belongs to the longer pair, so the year before it stays. YearInTheLastCells fills the slot
// exactly: 34 letters and 6 cells of year make 40.
INSTANTIATE_TEST_SUITE_P(
    Row5, AlbumTest,
    ::testing::Values(
        AlbumCase{"FourDigitYear", "Low Tide (1975)", "Low Tide"},
        AlbumCase{"TwoDigitYearKept", "Low Tide (75)", "Low Tide (75)"},
        AlbumCase{"NoYear", "Low Tide", "Low Tide"},
        // Only the last ")" is looked at.
        AlbumCase{"LastParenthesisDecides", "Hits (1975) (Remaster)", "Hits (1975) (Remaster)"},
        AlbumCase{"YearInTheLastCells", std::string(34, 'a') + "(1999)", std::string(34, 'a')},
        AlbumCase{"YearInTheFirstCells", "(1999) Live", "       Live"},
        AlbumCase{"LongerParentheses", "Tide (19750)", "Tide (19750)"}),
    [](const auto& info) { return info.param.name; });

// The first album cell decides whether the row is read at all, and a space and a NUL both count as
// blank there. The previous copy must stay "First Album": a reader that made the copy before
// looking at the cell would leave "Second Album" in it.
TEST_F(ScreenReaderTest, BlankAlbumCellKeepsTheAlbumAndItsPreviousCopy) {
  player.SetTrack("Band", "One", "First Album");
  screen.ReadAlbum();
  player.SetTrack("Band", "Two", "Second Album");
  screen.ReadAlbum();
  for (uint8_t blank : {uint8_t(' '), uint8_t(0x00)}) {
    player.SetTrack("Band", "Three", " is not read");
    player.PutCell(5, 34, blank, kTitleColour);
    screen.ReadAlbum();
    EXPECT_EQ(Text(screen.AlbumText), Padded("Second Album")) << int(blank);
    EXPECT_EQ(Text(screen.PreviousAlbumText), Padded("First Album")) << int(blank);
  }
}

struct HighlightCase {
  uint8_t attribute;
  bool highlight;
};

// This case type has no name to print, so the attribute identifies it. The cast to int makes it
// come out as a hexadecimal number and not as a character.
std::ostream& operator<<(std::ostream& out, const HighlightCase& c) {
  return out << "attribute " << std::hex << int(c.attribute);
}

class TrackNumberTest : public ScreenReaderTest,
                        public ::testing::WithParamInterface<HighlightCase> {};

// Entry 2 of the list is drawn in the given attribute; without a highlight, row 48 is taken.
TEST_P(TrackNumberTest, CurrentEntryIsTheFirstInAColourOtherThanBlackGreyOrWhite) {
  // Current entry 0 means that the double highlights nothing, which leaves the colour to the test.
  // Entry 1 is on row 18, so entry 2 is on row 19. The grey "48" gives the fallback row a text
  // that no entry of this list has.
  player.SetPlaylist({"a", "b", "c"}, 0);
  player.PutText(48, 15, "48", 0x07);
  // Just the first digit of "02" is recoloured, so the attribute in column 15 alone has to mark
  // the entry as current.
  player.PutCell(19, 15, '0', GetParam().attribute);
  screen.ReadTrackNumber();
  EXPECT_EQ(Text(screen.TrackNumber), GetParam().highlight ? "02" : "48");
}

// The low four bits, the foreground, decide. 0x70, 0x17 and 0x1F have coloured or grey backgrounds
// but foregrounds 0, 7 and 15, so they are no highlight; 0x08, dark grey, and 0x01, blue, are.
INSTANTIATE_TEST_SUITE_P(Playlist, TrackNumberTest,
                         ::testing::Values(HighlightCase{0x07, false}, HighlightCase{0x0F, false},
                                           HighlightCase{0x00, false}, HighlightCase{0x70, false},
                                           HighlightCase{0x17, false}, HighlightCase{0x1F, false},
                                           HighlightCase{0x0E, true}, HighlightCase{0x1E, true},
                                           HighlightCase{0x08, true}, HighlightCase{0x01, true}));

TEST_F(ScreenReaderTest, TrackNumberOfTheHighlightedEntryOrOfRow48) {
  std::vector<std::string> entries(40, "song");
  player.SetPlaylist(entries, 7);
  screen.ReadTrackNumber();
  EXPECT_EQ(Text(screen.TrackNumber), "07");
  player.SetPlaylist(entries, 0);  // entries 1 to 31 on rows 18 to 48
  screen.ReadTrackNumber();
  EXPECT_EQ(Text(screen.TrackNumber), "31");
  EXPECT_EQ(Text(screen.PreviousTrackNumber), "07");
  // A list of one entry leaves row 48 blank. The fallback still copies its two cells, so the slot
  // holds two blanks and is not empty.
  player.SetPlaylist({"only"}, 0);
  screen.ReadTrackNumber();
  EXPECT_EQ(Text(screen.TrackNumber), "  ");
}

// A bar's level is 16 minus the row of its highest cell: row 12 gives 4 and row 1 gives 15. Band n
// is in column n and has index n - 1, so the lone cell in column 8 sets index 7 to 15, whatever is
// below it. The stray cells in columns 9 and 10 must leave indices 8 and 9 at 0.
TEST_F(ScreenReaderTest, AnalyserLevelsComeFromTheHighestBar) {
  std::array<uint8_t, 32> levels{};
  levels[0] = 15;
  levels[4] = 4;  // band 5: highest bar on row 12
  levels[31] = 1;
  player.SetSpectrum(levels);
  player.PutCell(1, 8, 0xBA, 0x0A);    // a lone bar cell at the top of band 8
  player.PutCell(16, 9, 0xBA, 0x0A);   // below the analyser: not counted
  player.PutCell(10, 10, 0xB3, 0x0A);  // a single line is no bar
  screen.ReadSpectrum();
  std::array<uint8_t, 32> expected = levels;
  expected[7] = 15;
  // Checks the double as well: its bar for level 4 has to end exactly at row 12, so that the
  // expected levels rest on a correctly drawn screen.
  EXPECT_EQ(player.Character(12, 5), 0xBA);
  EXPECT_EQ(player.Character(11, 5), ' ');
  for (int band = 0; band < 32; ++band) {
    EXPECT_EQ(screen.SpectrumLevels[band], expected[band]) << "band " << band + 1;
  }
}

TEST_F(ScreenReaderTest, PreviousLevelsAreTheLevelsOfTheReadBefore) {
  std::array<uint8_t, 32> first{}, second{};
  for (int band = 0; band < 32; ++band) {
    // The two patterns add up to 15 in each band. As 15 is odd, they are equal in none, so a band
    // that was not copied or not read again shows up wherever it is.
    first[band] = uint8_t(band % 16);
    second[band] = uint8_t(15 - band % 16);
  }
  player.SetSpectrum(first);
  screen.ReadSpectrum();
  player.SetSpectrum(second);
  screen.ReadSpectrum();
  for (int band = 0; band < 32; ++band) {
    EXPECT_EQ(screen.PreviousSpectrumLevels[band], first[band]) << "band " << band + 1;
    EXPECT_EQ(screen.SpectrumLevels[band], second[band]) << "band " << band + 1;
  }
}

}  // namespace

// GamepadInput belongs to the global namespace, where the printer must be for the tests to find.
static void PrintTo(GamepadInput input, std::ostream* out) {
  // Indexed by the enumerator's value, so the names must follow the order of GamepadInput. An
  // input added without a name here would leave a null pointer at the end of the array.
  static const char* const kNames[kGamepadInputCount] = {
      "Left", "Right",    "Up",       "Down",    "PrevTrack", "NextTrack", "Stop",
      "Play", "PrevDisc", "NextDisc", "PrevDir", "NextDir",   "Select",    "Start"};
  *out << kNames[uint8_t(input)];
}

namespace {

class HeldDirectionTest : public ScreenReaderTest,
                          public ::testing::WithParamInterface<GamepadInput> {};

// The first number of an input's state says that it is pressed, the second that it was held. Two
// reads come before the held one, so both arrays contain 9. Zeros in both afterwards show that
// they were cleared; merely shifting the levels would have left 9 in the previous copies.
TEST_P(HeldDirectionTest, HoldingLeftOrRightZeroesLevelsAndTheirPreviousCopies) {
  std::array<uint8_t, 32> levels;
  levels.fill(9);
  player.SetSpectrum(levels);
  screen.ReadSpectrum();
  Pad(GetParam()) = {1, 0};  // a new press, not yet held: levels still read
  screen.ReadSpectrum();
  EXPECT_EQ(screen.SpectrumLevels[0], 9);
  Pad(GetParam()) = {1, 1};
  screen.ReadSpectrum();
  for (int band = 0; band < 32; ++band) {
    EXPECT_EQ(screen.SpectrumLevels[band], 0) << "band " << band + 1;
    EXPECT_EQ(screen.PreviousSpectrumLevels[band], 0) << "band " << band + 1;
  }
  Pad(GetParam()) = {0, 0};
  screen.ReadSpectrum();
  EXPECT_EQ(screen.SpectrumLevels[31], 9);
  // The first read after the release copies the zeros before it takes the new levels, so the bars
  // appear to rise from nothing.
  EXPECT_EQ(screen.PreviousSpectrumLevels[31], 0);
}

INSTANTIATE_TEST_SUITE_P(Pad, HeldDirectionTest,
                         ::testing::Values(GamepadInput::kLeft, GamepadInput::kRight));

TEST_F(ScreenReaderTest, OtherHeldInputsLeaveTheAnalyserAlone) {
  std::array<uint8_t, 32> levels;
  levels.fill(3);
  player.SetSpectrum(levels);
  for (GamepadInput input : {GamepadInput::kUp, GamepadInput::kDown, GamepadInput::kPlay}) {
    Pad(input) = {1, 1};
  }
  screen.ReadSpectrum();
  EXPECT_EQ(screen.SpectrumLevels[15], 3);
}

struct BitRateCase {
  const char* name;
  // The strings of a case fill their fields to the full width, blanks included, so that nothing
  // the double drew there earlier shows through.
  std::string format;    // row 2, columns 51-58
  std::string rate;      // columns 60-64
  std::string channels;  // columns 69-70
  std::string expected;
};

class BitRateTest : public ScreenReaderTest, public ::testing::WithParamInterface<BitRateCase> {};

// For a sample format the result is the rate divided by 100, times the bits, times the channels,
// divided by 10, all in whole numbers of 16 bits. 44100 Hz, 16 bits and stereo give 441 x 16 x 2 =
// 14112, hence 1411K. In SixteenBitArithmetic the product 68112 wraps to 68112 - 65536 = 2576,
// hence 257K.
TEST_P(BitRateTest, ReadsBitRateOrSampleFormat) {
  const BitRateCase& c = GetParam();
  player.PutText(2, 51, c.format);
  player.PutText(2, 60, c.rate);
  player.PutText(2, 69, c.channels);
  screen.ReadBitRate();
  EXPECT_EQ(Text(screen.BitRateText), c.expected) << player.RowText(2);
}

// An "S" in either channel column counts as two channels, so "S " and "JS" give the same result.
// With neither "bit" form nor slash, the first three characters get "Kb" appended just as a
// kilobit figure does, which turns "VBR" into "VBRKb".
INSTANTIATE_TEST_SUITE_P(
    Row2, BitRateTest,
    ::testing::Values(
        BitRateCase{"StereoCd", " 16 bit ", "44100", "S ", "1411K"},
        BitRateCase{"MonoHalfRate", " 16 bit ", "22050", "M ", "352K"},
        BitRateCase{"JointStereoInColumn70", " 16 bit ", "44100", "JS", "1411K"},
        BitRateCase{"KilobitsStereo", "128kbit ", "44100", "S ", "128Kb"},
        BitRateCase{"KilobitsNoRate", "128kbit ", "     ", "  ", "128Kb"},
        BitRateCase{"TwoDigitKilobits", " 64kbit ", "22050", "M ", " 64Kb"},
        BitRateCase{"SingleDigitBits", "  8 bit ", "11025", "M ", "88K"},
        // 96000 is taken in 16 bits: 30464.
        BitRateCase{"RateAbove16Bits", " 24 bit ", "96000", "S ", "1459K"},
        BitRateCase{"RateWithLeadingBlank", " 16 bit ", " 8000", "M ", "128K"},
        BitRateCase{"InvalidRateCountsZero", " 16 bit ", "44.1k", "S ", "0K"},
        // 99999 is kept to 16 bits (34463), and the products too: 344 x 99 x 2 = 68112.
        BitRateCase{"SixteenBitArithmetic", " 99 bit ", "99999", "S ", "257K"},
        BitRateCase{"SlashShowsTheRestAsItStands", "01/ab c ", "44100", "S ", "ab c "},
        BitRateCase{"NeitherForm", "VBR     ", "44100", "S ", "VBRKb"}),
    [](const auto& info) { return info.param.name; });

// The table above writes its cells by hand. This test goes through the double's own setters, so a
// change in how the double draws row 2 cannot drift away from what the reader expects.
TEST_F(ScreenReaderTest, DoubleShowsTheFormsTheReaderUnderstands) {
  player.SetSampleFormat(16, 44100, PlayerScreenDouble::Channels::kStereo);
  screen.ReadBitRate();
  EXPECT_EQ(Text(screen.BitRateText), "1411K");
  player.SetBitRate(320);
  screen.ReadBitRate();
  EXPECT_EQ(Text(screen.BitRateText), "320Kb");
  EXPECT_EQ(Text(screen.PreviousBitRateText), "1411K");
}

TEST_F(ScreenReaderTest, MixerTextsComeFromTheirCells) {
  struct Place {
    MixerValue value;
    int row, column;
  };
  // The column is that of the first of three cells. The loop below puts a bracket on each side, so
  // a read that starts one column off or takes a fourth cell picks one up. The fields on row 13
  // are five columns apart, so the bracketed texts just fit without overwriting each other.
  const Place places[] = {{MixerValue::kVolume, 10, 67}, {MixerValue::kSurround, 13, 56},
                          {MixerValue::kSpeed, 13, 61},  {MixerValue::kBalance, 13, 66},
                          {MixerValue::kBass, 13, 71},   {MixerValue::kTreble, 13, 76}};
  for (const Place& p : places) {
    player.PutText(p.row, p.column - 1,
                   std::string("<").append(std::to_string(100 + int(p.value))) + ">");
  }
  screen.ReadMixer();
  for (const Place& p : places) {
    EXPECT_EQ(Text(screen.Mixer(p.value)), std::to_string(100 + int(p.value)))
        << "mixer value " << int(p.value);
  }
}

TEST_F(ScreenReaderTest, MixerReadingKeepsThePreviousTexts) {
  player.SetMixer({"100", "0", "100", "-5", "12", "3"});
  screen.ReadMixer();
  player.SetMixer({"80", "20", "98", "0", "12", "-3"});
  // Reads one value alone: the volume moves on to " 80" with "100" as its previous copy, while the
  // others keep the texts of the first reading.
  screen.ReadMixerValue(MixerValue::kVolume);
  EXPECT_EQ(Text(screen.Mixer(MixerValue::kVolume)), " 80");
  EXPECT_EQ(Text(screen.PreviousMixer(MixerValue::kVolume)), "100");
  EXPECT_EQ(Text(screen.Mixer(MixerValue::kSurround)), "  0");  // not read yet
  screen.ReadMixer();
  const std::array<std::string, 6> now{" 80", " 20", " 98", "  0", " 12", " -3"};
  // The volume's previous copy is now " 80" and no longer "100", because this was its third
  // reading; for the other values it was the second.
  const std::array<std::string, 6> before{" 80", "  0", "100", " -5", " 12", "  3"};
  for (uint8_t i = 0; i < kMixerValueCount; ++i) {
    EXPECT_EQ(Text(screen.MixerTexts[i]), now[i]) << "mixer value " << int(i);
    EXPECT_EQ(Text(screen.PreviousMixerTexts[i]), before[i]) << "mixer value " << int(i);
  }
}

struct DirectoryCase {
  const char* name;
  int column;  // where the text starts on row 17
  std::string text;
  std::string directory;
};

class MediaDirectoryTest : public ScreenReaderTest,
                           public ::testing::WithParamInterface<DirectoryCase> {};

// The directory runs from the character before the colon up to, but not including, the last
// backslash in columns up to 79. The colon counts from column 3 on, so the drive letter can be in
// column 2 at the earliest. Without a colon, or with the colon after the last backslash, the
// result is empty.
TEST_P(MediaDirectoryTest, CutsTheDirectoryOutOfRow17) {
  player.PutText(17, GetParam().column, GetParam().text);
  screen.ReadMediaDirectory();
  EXPECT_EQ(Text(screen.MediaDirectory), GetParam().directory) << player.RowText(17);
}

// The last two cases mark the right edge. "PLAY E:" takes columns 3 to 9 and 69 letters take 10 to
// 78, so the closing backslash is in 79 and counts. One more character in front moves it to 80,
// and the backslash in column 10 becomes the last one seen.
INSTANTIATE_TEST_SUITE_P(
    Row17, MediaDirectoryTest,
    ::testing::Values(DirectoryCase{"Nested", 3, "PLAY D:\\MUSIC\\ROCK\\01.MP3", "D:\\MUSIC\\ROCK"},
                      DirectoryCase{"RootGivesTheDrive", 3, "PLAY C:\\SONG.MP3", "C:"},
                      DirectoryCase{"NoBackslash", 3, "PLAY C:SONG.MP3", ""},
                      DirectoryCase{"NoColon", 3, "PLAY \\MUSIC\\SONG.MP3", ""},
                      DirectoryCase{"ColonInColumn2", 2, ":\\MUSIC\\SONG.MP3", ""},
                      DirectoryCase{"DriveInColumn1", 1, "D:\\MUSIC\\SONG.MP3", ""},
                      DirectoryCase{"DriveInColumn2", 2, "D:\\MUSIC\\SONG.MP3", "D:\\MUSIC"},
                      DirectoryCase{"ColonAfterLastBackslash", 3, "PLAY \\MUSIC\\A:B", ""},
                      DirectoryCase{"BackslashInColumn79", 3,
                                    "PLAY E:" + std::string(69, 'x') + "\\",
                                    "E:" + std::string(69, 'x')},
                      DirectoryCase{"BackslashInColumn80NotSeen", 3,
                                    "PLAY E:\\" + std::string(69, 'x') + "\\", "E:"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ScreenReaderTest, MediaDirectoryIsReadOnlyWhileEmpty) {
  player.SetPath("D:\\MUSIC\\ROCK\\01.MP3");
  screen.ReadMediaDirectory();
  player.SetPath("D:\\MUSIC\\JAZZ\\02.MP3");
  screen.ReadMediaDirectory();
  EXPECT_EQ(Text(screen.MediaDirectory), "D:\\MUSIC\\ROCK");
  // A directory once read blocks later readings, so whoever wants the path of another disc has to
  // empty the slot first.
  screen.MediaDirectory.Clear();
  screen.ReadMediaDirectory();
  EXPECT_EQ(Text(screen.MediaDirectory), "D:\\MUSIC\\JAZZ");
}

// The normal-view reading fills every track slot and keeps each one's value of the read before.
TEST_F(ScreenReaderTest, NormalViewReadingKeepsPreviousCopies) {
  player.SetTrack("Band One", "Song One", "Album One", "1980");
  player.SetTime(1, 2);
  player.SetBitRate(128);
  player.SetPlaylist({"Song One", "Song Two"}, 1);
  std::array<uint8_t, 32> levels{};
  levels[2] = 6;
  player.SetSpectrum(levels);
  screen.ReadNormalView();

  // Each value compared below differs from the first screen, so a slot that is not read again, or
  // whose old value is not saved first, fails.
  player.SetTrack("Band Two", "Song Two", "Album Two");
  player.SetTime(0, 9);
  player.SetSampleFormat(16, 44100, PlayerScreenDouble::Channels::kStereo);
  player.SetPlaylist({"Song One", "Song Two"}, 2);
  levels[2] = 11;
  player.SetSpectrum(levels);
  screen.ReadNormalView();

  EXPECT_EQ(Text(screen.TrackNumber), "02");
  EXPECT_EQ(Text(screen.PreviousTrackNumber), "01");
  EXPECT_EQ(Text(screen.BandText), Padded("Band Two"));
  EXPECT_EQ(Text(screen.PreviousBandText), Padded("Band One"));
  EXPECT_EQ(Text(screen.TrackTitle), Padded("Song Two"));
  EXPECT_EQ(Text(screen.PreviousTrackTitle), Padded("Song One"));
  EXPECT_EQ(Text(screen.AlbumText), Padded("Album Two"));
  EXPECT_EQ(Text(screen.PreviousAlbumText), Padded("Album One"));
  EXPECT_EQ(Text(screen.PlayTime), "00:09");
  EXPECT_EQ(Text(screen.PreviousPlayTime), "01:02");
  EXPECT_EQ(Text(screen.BitRateText), "1411K");
  EXPECT_EQ(Text(screen.PreviousBitRateText), "128Kb");
  EXPECT_EQ(screen.SpectrumLevels[2], 11);
  EXPECT_EQ(screen.PreviousSpectrumLevels[2], 6);
}

TEST_F(ScreenReaderTest, ClearingForgetsTheTrackButKeepsBandAlbumAndDirectory) {
  player.SetTrack("Band", "Song", "Album");
  player.SetTime(2, 30);
  player.SetBitRate(192);
  player.SetPlaylist({"Song"}, 1);
  player.SetPath("C:\\DISCS\\A\\01.MP3");
  player.SetMixer({"90", "1", "100", "0", "4", "5"});
  std::array<uint8_t, 32> levels;
  levels.fill(7);
  player.SetSpectrum(levels);
  screen.ReadNormalView();
  screen.ReadNormalView();  // previous copies equal to the current values
  screen.ReadMixer();
  screen.ReadMediaDirectory();

  screen.ClearTrackSlots();
  EXPECT_TRUE(screen.TrackNumber.Empty());
  EXPECT_TRUE(screen.TrackTitle.Empty());
  EXPECT_TRUE(screen.PlayTime.Empty());
  EXPECT_TRUE(screen.BitRateText.Empty());
  EXPECT_TRUE(screen.Mixer(MixerValue::kVolume).Empty());
  for (int band = 0; band < 32; ++band) {
    EXPECT_EQ(screen.SpectrumLevels[band], 0) << "band " << band + 1;
    EXPECT_EQ(screen.PreviousSpectrumLevels[band], 7) << "band " << band + 1;
  }
  // The previous copies stay, so the next reading finds everything changed.
  EXPECT_EQ(Text(screen.PreviousTrackTitle), Padded("Song"));
  EXPECT_EQ(Text(screen.PreviousPlayTime), "02:30");
  EXPECT_EQ(Text(screen.BandText), Padded("Band"));
  EXPECT_EQ(Text(screen.AlbumText), Padded("Album"));
  EXPECT_EQ(Text(screen.MediaDirectory), "C:\\DISCS\\A");
  // Of the mixer values checked here the volume is emptied and the surround text stays, so
  // clearing does not treat the mixer slots as one group.
  EXPECT_EQ(Text(screen.Mixer(MixerValue::kSurround)), "  1");
}

}  // namespace
