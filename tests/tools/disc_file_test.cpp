// The player's disc file: every key read, and a wrong line named with what is wrong with it.
#include "tools/disc_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Channels = dev::PlayerScreenDouble::Channels;

// The text mixes the forms the reader has to accept: both comment signs, a blank line, keys in any
// letter case, blanks around the equals sign and around a field, CRLF line ends, and a last line
// with no line end at all.
TEST(DiscFile, EveryKeyIsRead) {
  const zorpc::DiscFile file = zorpc::ReadDiscFile(
      "; comment\r\n# another\r\n\r\nband = Night Owls\r\nALBUM=Dusk\r\nYear=2001\r\n"
      "DIRECTORY=C:\\MUSIC\\OWLS\r\nTRACK=First; 1:35 ;128\r\nTRACK=Second;95;16/44100/JS\r\n"
      "TRACK=Third;2;8/22050/m\r\nSTART=2\r\nEND=NOFILE");
  EXPECT_EQ(file.disc.band, "Night Owls");
  EXPECT_EQ(file.disc.album, "Dusk");
  EXPECT_EQ(file.disc.year, "2001");
  EXPECT_EQ(file.disc.directory, "C:\\MUSIC\\OWLS");
  ASSERT_EQ(file.disc.tracks.size(), 3u);
  EXPECT_EQ(file.disc.tracks[0].title, "First");
  // 1:35 is 60 + 35 = 95 seconds, the same length the second track gives as plain seconds.
  EXPECT_EQ(file.disc.tracks[0].seconds, 95);
  EXPECT_EQ(file.disc.tracks[0].kilobits, 128);
  EXPECT_EQ(file.disc.tracks[0].sampleBits, 0) << "a bit rate, no sample format";
  EXPECT_EQ(file.disc.tracks[1].seconds, 95);
  EXPECT_EQ(file.disc.tracks[1].sampleBits, 16);
  EXPECT_EQ(file.disc.tracks[1].sampleRate, 44100);
  EXPECT_EQ(file.disc.tracks[1].channels, Channels::kJointStereo);
  EXPECT_EQ(file.disc.tracks[2].channels, Channels::kMono);
  // Tracks count from 1 here, unlike the vector, so START=2 means tracks[1]. That leaves 0 free to
  // stand for No file.
  EXPECT_EQ(file.startTrack, 2);
  EXPECT_TRUE(file.disc.noFileAtEnd);
  EXPECT_EQ(zorpc::ReadDiscFile("START=nofile\n").startTrack, 0) << "no tracks: No file";
  const zorpc::DiscFile empty = zorpc::ReadDiscFile("END=REPEAT\n");
  EXPECT_FALSE(empty.disc.noFileAtEnd);
  EXPECT_TRUE(empty.disc.tracks.empty()) << "a disc without tracks, which shows No file";
}

// Unlike the device server's tests, this one compares the whole message, so any change of wording
// has to be made here too. Several cases sit just past a limit: 1:60 has one second too many, 6000
// is one above 5999, which is 99:59, and the album name has 41 characters where 40 are allowed.
TEST(DiscFile, AWrongLineIsNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"BAND=A\nnonsense\n", "line 2: 'nonsense' is no KEY=value line"},
      {"GENRE=Jazz\n",
       "line 1: 'GENRE' is no key; they are BAND ALBUM YEAR DIRECTORY TRACK START END"},
      {"BAND=A\nBAND=B\n", "line 2: BAND is given twice"},
      {"TRACK=Title;95\n",
       "line 1: TRACK is title;length;rate, such as First Light;3:05;128 or Dusk;95;16/44100/S"},
      {"TRACK=;95;128\n",
       "line 1: TRACK is title;length;rate, such as First Light;3:05;128 or Dusk;95;16/44100/S"},
      {"TRACK=T;0:00;128\n", "line 1: a track is at least one second long"},
      {"TRACK=T;1:60;128\n", "line 1: the seconds is a number from 0 to 59, not '60'"},
      {"TRACK=T;6000;128\n", "line 1: the length is a number from 1 to 5999, not '6000'"},
      {"TRACK=T;95;1000\n", "line 1: the bit rate is a number from 1 to 999, not '1000'"},
      {"TRACK=T;95;16/44100\n",
       "line 1: a sample format is bits/rate/channels, such as 16/44100/S"},
      {"TRACK=T;95;16/44100/Q\n", "line 1: the channels are M, S or JS, not 'Q'"},
      {"TRACK=T;95;128\nSTART=2\n", "line 2: START=2 is no track: the disc has 1 track"},
      {"END=STOP\n", "line 1: END is NOFILE or REPEAT, not 'STOP'"},
      {"ALBUM=12345678901234567890123456789012345678901\n",
       "line 1: ALBUM is longer than 40 characters"},
  };
  // Reading stops at the first wrong line by throwing, and the number in the message counts from
  // 1. ADD_FAILURE is reached when nothing was thrown, so a text that is wrongly accepted does not
  // pass unnoticed.
  for (const Case& c : cases) {
    try {
      zorpc::ReadDiscFile(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.error) << c.text;
    }
  }
}

}  // namespace
