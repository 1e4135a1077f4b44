// Tests of the player-screen double: what it draws where, and that it redraws when shown again.
#include "devices/player_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/sim/machine.h"

namespace {

using dev::PlayerScreenDouble;

// Checks the player-screen double through the simulated machine: setters feed it, and the tests
// read back characters, attributes and the BIOS row count. The setters keep their values whether
// or not the screen is shown, and Show draws from what was kept. Rows and columns count from 1
// throughout. The machine is declared before the player because the player is built on it and must
// be destroyed first.
class PlayerScreenDoubleTest : public ::testing::Test {
 protected:
  std::string Cells(int row, int column, int count) {
    // The column counts from 1 but substr counts from 0, hence the subtraction.
    return player.RowText(row).substr(size_t(column - 1), size_t(count));
  }
  uint8_t Rows() {
    // The BIOS data area holds the number of rows minus one, so 49 there means 50 rows; the
    // segment times 16 gives the linear address.
    return uint8_t(pc.ReadByte(kBiosDataSegment * 16u + offsetof(BiosDataArea, videoRows)) + 1);
  }

  sim::Machine pc;
  PlayerScreenDouble player{pc};
};

TEST_F(PlayerScreenDoubleTest, ShowDrawsWhatWasSetWhileHidden) {
  player.SetTrack("Band", "Title", "Album", "1999");
  player.SetTime(4, 5);
  player.SetPath("D:\\A\\B.MP3");
  EXPECT_EQ(Cells(4, 34, 12), std::string(12, ' '));  // nothing drawn before Show
  player.Show();
  EXPECT_EQ(Rows(), 50);
  EXPECT_EQ(Cells(2, 34, 3), "Mpx");
  EXPECT_EQ(Cells(4, 34, 12), "Band - Title");
  // Column 39 is the dash, after "Band" in columns 34 to 37 and a space; its foreground, the low
  // four bits, differs from that of the name.
  EXPECT_EQ(player.Attribute(4, 39) & 0x0F, 7);
  EXPECT_NE(player.Attribute(4, 34) & 0x0F, 7);
  EXPECT_EQ(Cells(5, 34, 13), "Album (1999) ");
  EXPECT_EQ(Cells(7, 58, 5), "04:05");
  EXPECT_EQ(Cells(17, 1, 18), "  PLAY D:\\A\\B.MP3 ");

  player.Hide();
  EXPECT_EQ(Rows(), 25);
  EXPECT_NE(Cells(2, 34, 3), "Mpx");
  player.SetTime(4, 6);  // the player is gone: nothing is drawn
  EXPECT_NE(Cells(7, 58, 5), "04:06");
  // Showing again draws the time set while hidden as well as the title set before the first Show.
  player.Show();
  EXPECT_EQ(Cells(7, 58, 5), "04:06");
  EXPECT_EQ(Cells(4, 34, 12), "Band - Title");
}

TEST_F(PlayerScreenDoubleTest, PlaylistScrollsToKeepTheHighlightOnScreen) {
  player.Show();
  std::vector<std::string> entries;
  for (int i = 1; i <= 45; ++i) entries.push_back("Song " + std::to_string(i));
  // Rows 18 to 48 hold 31 entries, so highlighting entry 40 on the last row puts entry 10 on the
  // first.
  player.SetPlaylist(entries, 40);
  EXPECT_EQ(Cells(18, 15, 12), "10. Song 10 ");
  EXPECT_EQ(Cells(48, 15, 12), "40. Song 40 ");
  EXPECT_EQ(player.Attribute(48, 15), PlayerScreenDouble::kHighlightAttribute);
  EXPECT_EQ(player.Attribute(47, 15), PlayerScreenDouble::kPlainAttribute);
  // A highlight of 0 is accepted, and the shorter list must blank the rows the longer one filled;
  // a highlight past the end throws.
  player.SetPlaylist({"One"}, 0);
  EXPECT_EQ(Cells(18, 15, 7), "01. One");
  EXPECT_EQ(Cells(19, 15, 2), "  ");
  EXPECT_THROW(player.SetPlaylist({"One"}, 2), std::invalid_argument);
}

TEST_F(PlayerScreenDoubleTest, AnalyserBarsStandOnRow15) {
  player.Show();
  std::array<uint8_t, 32> levels{};
  // A bar of level n fills rows 16 - n to 15, so 15 reaches row 1 and 1 fills row 15 alone; level
  // 16 would need a row 0 and is refused.
  levels[0] = 15;
  levels[1] = 1;
  player.SetSpectrum(levels);
  EXPECT_EQ(player.Character(1, 1), PlayerScreenDouble::kBar);
  EXPECT_EQ(player.Character(15, 2), PlayerScreenDouble::kBar);
  EXPECT_EQ(player.Character(14, 2), ' ');
  EXPECT_EQ(player.Character(15, 3), ' ');
  levels[2] = 16;
  EXPECT_THROW(player.SetSpectrum(levels), std::invalid_argument);
}

}  // namespace
