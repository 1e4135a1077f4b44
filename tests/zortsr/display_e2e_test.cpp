// End to end on the simulated PC: zor.ini for a 20x4 LCD, the player showing a track, the task
// running for a few ticks, and the LCD as a person reads it.
#include <gtest/gtest.h>

#include "tests/zortsr/display_path.h"

namespace {

const std::string kStandardLines[4] = {"B", "A", "TNN", "TSB"};

std::array<uint8_t, 32> Ramp() {
  std::array<uint8_t, 32> levels{};
  for (int band = 0; band < 32; ++band) levels[size_t(band)] = uint8_t(15 - band / 2);
  return levels;
}

TEST(DisplayEndToEnd, TwentyByFourShowsTheTrackAndRedrawsOnlyWhatChanged) {
  test::DisplayPath path(20, 4, kStandardLines);
  dev::PlayerScreenDouble& player = path.player;
  player.SetTrack("Pink Floyd", "Time", "Dark Side of the Moon", "1973");
  player.SetTime(3, 42);
  player.SetBitRate(128);
  player.SetSpectrum(Ramp());
  player.SetPlaylist({"Speak to Me", "Breathe", "On the Run", "Time", "The Great Gig"}, 4);
  player.SetPath("C:\\MUSIC\\FLOYD\\04.MP3");
  player.Show();

  for (int tick = 0; tick < 4; ++tick) path.Tick();
  // Row 4: the time, the analyser over columns 7 to 14 (bands 1, 2, 3, 6, 9, 13, 18, 23 of a
  // falling ramp: levels 15 15 14 13 11 9 7 4, halved to glyphs 7 7 7 6 5 4 3 2), column 15
  // untouched, the bit rate from 16.
  EXPECT_EQ(path.lcd.Render(),
            "+--------------------+\n"
            "|Pink Floyd          |\n"
            "|Dark Side of the Moo|\n"
            "|04 Time             |\n"
            "|03:42 ⑦⑦⑦⑥⑤④③② 128Kb|\n"
            "+--------------------+\n")
      << path.lcd.Render();

  EXPECT_EQ(path.Tick(), 0u) << "nothing changed, nothing sent";

  // The next second: only the time field goes out (goto FE 47 col row, then five characters).
  player.SetTime(3, 43);
  EXPECT_EQ(path.Tick(), 4u + 5u);
  EXPECT_EQ(path.lcd.RenderRow(4), "03:43 ⑦⑦⑦⑥⑤④③② 128Kb");

  // A new track of the same band and album: the track line and the bit-rate field.
  player.SetTrack("Pink Floyd", "The Great Gig in the Sky", "Dark Side of the Moon", "1973");
  player.SetPlaylist({"Speak to Me", "Breathe", "On the Run", "Time", "The Great Gig"}, 5);
  player.SetTime(0, 0);
  EXPECT_EQ(path.Tick(), (4u + 20u) + (4u + 5u) + (4u + 5u))
      << "track line, time, bit rate; band and album stay";
  EXPECT_EQ(path.lcd.RenderRow(3), "05 The Great Gig in ");
  EXPECT_EQ(path.lcd.RenderRow(1), "Pink Floyd          ");
}

}  // namespace
