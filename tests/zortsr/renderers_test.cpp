// The line renderers: layouts by LCD width, the change rules, the mixer view.
#include <gtest/gtest.h>

#include "tests/zortsr/display_path.h"

namespace {

std::array<uint8_t, 32> Levels(uint8_t level) {
  std::array<uint8_t, 32> levels{};
  levels.fill(level);
  return levels;
}

void ShowTrack(dev::PlayerScreenDouble& player) {
  player.SetTrack("The Band", "A Title That Runs On For Quite A While", "The Album");
  player.SetTime(1, 5);
  player.SetBitRate(192);
  player.SetSpectrum(Levels(15));
  player.SetPlaylist({"One", "Two", "Three", "Four", "Five", "Six", "Seven"}, 7);
  player.Show();
}

struct LayoutCase {
  int width;
  std::string trackLine;     // line mode TNN
  std::string combinedLine;  // line mode TSB
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.width << " columns";
}

class CombinedLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(CombinedLayouts, TrackNumberAndTimeSpectrumBitrate) {
  const LayoutCase& c = GetParam();
  const std::string lines[4] = {"TNN", "TSB", "N", "N"};
  test::DisplayPath path(c.width, 2, lines);
  ShowTrack(path.player);
  path.Tick();
  EXPECT_EQ(path.lcd.RenderRow(1), c.trackLine) << path.lcd.Render();
  EXPECT_EQ(path.lcd.RenderRow(2), c.combinedLine) << path.lcd.Render();
}

// Full bars are glyph 7 (shown as ⑦). On 16 columns the analyser is 4 cells, on 20 it is 8, on
// 40 it is 28 (bands 1 to 28); the bit rate starts 4 columns before the right edge.
INSTANTIATE_TEST_SUITE_P(
    Widths, CombinedLayouts,
    testing::Values(LayoutCase{16, "07 A Title That ", "01:05 ⑦⑦⑦⑦ 192Kb"},
                    LayoutCase{20, "07 A Title That Runs", "01:05 ⑦⑦⑦⑦⑦⑦⑦⑦ 192Kb"},
                    // The player's own row 4 cuts the title after "The Band - ".
                    LayoutCase{40, "07 A Title That Runs On For Quit        ",
                               "01:05 " +
                                   [] {
                                     std::string bars;
                                     for (int i = 0; i < 28; ++i) bars += "⑦";
                                     return bars;
                                   }() +
                                   " 192Kb"}),
    [](const auto& info) { return "Width" + std::to_string(info.param.width); });

TEST(LineRenderers, OnlyChangedFieldsAreSentAgain) {
  const std::string lines[4] = {"B", "A", "TN", "S"};
  test::DisplayPath path(20, 4, lines);
  ShowTrack(path.player);
  EXPECT_EQ(path.Tick(), 4u * (4u + 20u))
      << "the first run draws all four lines: a goto and 20 cells each";
  EXPECT_EQ(path.Tick(), 0u) << "a paused player: nothing at all";

  path.player.SetSpectrum(Levels(4));
  EXPECT_EQ(path.Tick(), 4u + 20u) << "the analyser line only";
  EXPECT_EQ(path.lcd.RenderRow(4), "②②②②②②②②②②②②②②②②②②②②");

  path.player.SetBitRate(128);
  EXPECT_EQ(path.Tick(), 4u + 20u) << "a new bit rate redraws the title line, not band or album";
}

// The bit-rate field of the combined line runs to the right edge and is written whole, so a
// shorter text leaves nothing of the longer one before it.
TEST(LineRenderers, BitRateFieldIsWrittenWhole) {
  using Channels = dev::PlayerScreenDouble::Channels;
  const std::string lines[4] = {"TSB", "N", "N", "N"};
  test::DisplayPath path(20, 2, lines);
  ShowTrack(path.player);
  const struct {
    int bits, rate;
    Channels channels;
    const char* field;
  } steps[] = {
      {16, 44100, Channels::kStereo, "1411K"},
      {16, 22050, Channels::kMono, "352K "},
      {16, 44100, Channels::kStereo, "1411K"},
      {8, 11025, Channels::kMono, "88K  "},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.field);
    path.player.SetSampleFormat(step.bits, step.rate, step.channels);
    path.Tick();
    EXPECT_EQ(path.lcd.RenderRow(1).substr(path.lcd.RenderRow(1).size() - 5), step.field)
        << path.lcd.Render();
  }
}

TEST(LineRenderers, NoLineModesSendsNothingButKeepsTheSlotsCurrent) {
  const std::string lines[4] = {"N", "N", "N", "N"};
  test::DisplayPath path(20, 4, lines);
  ShowTrack(path.player);
  EXPECT_EQ(path.Tick(), 0u);
  EXPECT_TRUE(
      path.host->screen.BandText.Equals(TextView{"The Band                                ", 40}));
}

TEST(LineRenderers, TwoRowLcdDrawsOnlyItsTwoLines) {
  const std::string lines[4] = {"B", "A", "TN", "TSB"};
  test::DisplayPath path(20, 2, lines);
  ShowTrack(path.player);
  EXPECT_EQ(path.Tick(), 2u * (4u + 20u)) << "band and album; nothing for lines 3 and 4";
  EXPECT_EQ(path.lcd.CommandsIgnored(), 0u);
}

TEST(LineRenderers, EmptiedBandAndAlbumAreResentEveryPhaseWithTheirOldCells) {
  const std::string lines[4] = {"B", "A", "N", "N"};
  test::DisplayPath path(20, 2, lines);
  ShowTrack(path.player);
  path.Tick();
  path.Tick();  // the previous copies now hold the band and album too
  // What the key mapping does on a disc change: the slots are emptied, the cells stay.
  path.host->screen.BandText.Clear();
  path.host->screen.AlbumText.Clear();
  path.player.SetTrack("", "Only A Title");  // no separator, blank album row: slots stay empty
  for (int phase = 0; phase < 3; ++phase) {
    EXPECT_EQ(path.Tick(), 2u * (4u + 20u)) << "phase " << phase;
  }
  EXPECT_EQ(path.lcd.RenderRow(1), "The Band            ");
}

TEST(LineRenderers, NothingIsSentWithoutAnLcd) {
  const std::string lines[4] = {"B", "A", "TNN", "TSB"};
  test::DisplayPath path(20, 4, lines);
  path.host->config.LcdConfigured = 0;
  ShowTrack(path.player);
  EXPECT_EQ(path.Tick(), 0u);
  EXPECT_EQ(path.host->screen.PlayTime.length, 5) << "the screen is still read";
}

struct MixerCase {
  int width, height;
  std::vector<std::string> rows;
};

void PrintTo(const MixerCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height << " LCD";
}

class MixerLayouts : public testing::TestWithParam<MixerCase> {};

TEST_P(MixerLayouts, SixValuesInTwoColumns) {
  const MixerCase& c = GetParam();
  const std::string lines[4] = {"N", "N", "N", "N"};
  test::DisplayPath path(c.width, c.height, lines);
  path.player.SetMixer({"85", "20", "100", "-5", "12", "7"});
  path.player.Show();
  path.host->task.DisplayMode = kMixerView;
  path.Tick();
  for (int row = 1; row <= c.height; ++row) {
    EXPECT_EQ(path.lcd.RenderRow(row), c.rows[size_t(row - 1)]) << path.lcd.Render();
  }
  EXPECT_EQ(path.Tick(), 0u) << "unchanged values are not sent again";
  path.player.SetMixer({"90", "20", "100", "-5", "12", "7"});
  EXPECT_EQ(path.Tick(), 4u + 7u) << "only the volume";
}

INSTANTIATE_TEST_SUITE_P(Sizes, MixerLayouts,
                         testing::Values(MixerCase{16, 2, {"Vol: 85  Sur: 20", "Spd:100  Bal: -5"}},
                                         MixerCase{
                                             20,
                                             4,
                                             {" Vol: 85    Sur: 20 ", " Spd:100    Bal: -5 ",
                                              " Bas: 12    Trb:  7 ", "                    "}}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace

namespace {

// Widths the layouts were not made for (a bad X= gives 0): every mode and the mixer still finish,
// write only from the slots' own cells and send a bounded number of bytes.
TEST(LineRenderers, UnusableWidthsStayWithinTheSlots) {
  const std::string lines[4] = {"TNN", "TSB", "B", "S"};
  for (uint8_t width : {0, 1, 2, 3, 255}) {
    test::DisplayPath path(20, 4, lines);
    path.host->config.lcd.LcdWidth = width;
    ShowTrack(path.player);
    const uint64_t sent = path.Tick();
    EXPECT_LE(sent, 4u * (4u + 3u + 40u + 4u)) << "width " << int(width);
    path.host->task.DisplayMode = kMixerView;
    EXPECT_LE(path.Tick(), 6u * (4u + 7u)) << "width " << int(width);
  }
}

}  // namespace
