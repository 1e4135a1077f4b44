// Tests of the hexadecimal conversions, the file-existence test and the text-file reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/hex.h"
#include "pc/pc.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/machine.h"

namespace {

// Checks the conversions between bytes and hexadecimal text, then FileExists and the TextFile
// reader on files put on the simulated drive. The conversions are called directly, while the file
// tests run inside a program that FilesTest begins. Most reader tests go through ReadLines, which
// opens a file, collects its lines until TextEof and keeps the read-failure flag in failed_ before
// closing. The tests compare the lines and also count open handles, so a file left open fails
// them.
std::string Text(TextView view) {
  return std::string(view.chars, view.length);
}

TEST(HexTest, HexPairToByteTakesDigitsAndAnyOtherCharacterBySubtraction) {
  struct Case {
    char high, low;
    uint8_t value;
  };
  // Characters from ':' up have 37h subtracted, so 'A' (41h) gives 0Ah. Nothing is rejected: 'a'
  // (61h) gives 2Ah, which as the high digit becomes 2A0h, cut to A0h, and as the low digit spills
  // into the high nibble. 'G' gives 10h, which shifted is 100h and leaves 00h.
  for (const Case& c : std::vector<Case>{{'F', 'E', 0xFE},
                                         {'0', '0', 0x00},
                                         {'4', '7', 0x47},
                                         {'9', 'A', 0x9A},
                                         {'A', '9', 0xA9},
                                         {'a', '0', 0xA0},  // 'a' is 2Ah, cut to 8 bits
                                         {'0', 'a', 0x2A},
                                         {'G', '0', 0x00},     // 'G' gives 10h
                                         {'0', ':', 0x03},     // ':' is not below ':'
                                         {' ', '/', 0x0F}}) {  // below ':': the low nibble
    EXPECT_EQ(HexPairToByte(c.high, c.low), c.value) << c.high << c.low;
  }
}

TEST(HexTest, ByteAndWordToHexWriteCapitalDigitsMostSignificantFirst) {
  struct ByteCase {
    uint8_t value;
    const char* text;
  };
  // 0x0A shows that a leading zero is written, so the text is two characters long for small values
  // too.
  for (const ByteCase& c : std::vector<ByteCase>{{0x00, "00"}, {0x0A, "0A"}, {0xFE, "FE"}}) {
    EXPECT_EQ(Text(ByteToHex(c.value).View()), c.text);
  }
  struct WordCase {
    uint16_t value;
    const char* text;
  };
  // 0x1234 has four different digits, so exchanged bytes or nibbles would show.
  for (const WordCase& c : std::vector<WordCase>{
           {0x1234, "1234"}, {0x0000, "0000"}, {0xABCD, "ABCD"}, {0xF00F, "F00F"}}) {
    EXPECT_EQ(Text(WordToHex(c.value).View()), c.text);
  }
}

// A program run on the simulated PC, inside which the file routines are called.
class FilesTest : public ::testing::Test {
 protected:
  struct Host {
    void Main() {}
  };
  void SetUp() override { pc_.Begin<Host>(""); }
  void TearDown() override { pc_.End(); }

  sim::DosFiles& Drive() { return pc_.Dos().Files(); }
  // Counts the handles of the current run only, so it belongs between SetUp and TearDown, while
  // there is such a run.
  int OpenFiles() { return Drive().OpenFileCount(pc_.CurrentRun()->id); }

  // Every line of `name` as the configuration readers take them.
  std::vector<std::string> ReadLines(const char* name) {
    std::vector<std::string> lines;
    TextFile text;
    EXPECT_TRUE(text.TextOpen(View(name)));
    TextFile::Line line;
    // The end is tested before each read, so an empty file gives no lines and a final line feed
    // adds no empty one.
    while (!text.TextEof()) {
      text.TextReadLine(line);
      lines.push_back(Text(line.View()));
    }
    // Taken before TextClose and kept in a member, because the return value has room only for the
    // lines.
    failed_ = text.TextReadFailed();
    text.TextClose();
    return lines;
  }

  sim::Machine pc_;
  // Read failure seen by the latest ReadLines; the next call overwrites it.
  bool failed_ = false;
};

TEST_F(FilesTest, FileExistsOnlyForFilesThatOpenAndLeavesTheModeAndNoHandle) {
  // The attributes must not keep a file from being found, and a directory must not pass for a
  // file.
  Drive().Put("ZOR.INI", "[LCD]\r\n", kAttrReadOnly);
  Drive().Put("PLAIN.TXT", "");
  Drive().Put("SECRET.SYS", "", kAttrHidden | kAttrSystem);
  Drive().MakeDirectory("MUSIC");
  struct Case {
    const char* name;
    bool exists;
  };
  // Both modes ask for write access, which DOS refuses for the read-only ZOR.INI. Finding it
  // therefore shows that FileExists opens with a mode of its own, and the check of PcFileMode that
  // the caller's mode is put back, also when the open fails.
  for (uint8_t mode : {kOpenReadWrite, kOpenWriteOnly}) {
    for (const Case& c : std::vector<Case>{{"zor.ini", true},
                                           {"C:\\ZOR.INI", true},
                                           {"plain.txt", true},
                                           {"SECRET.SYS", true},
                                           {"MUSIC", false},
                                           {"MISSING.INI", false},
                                           {"NOSUCH\\ZOR.INI", false},
                                           {"..\\ZOR.INI", false},
                                           {"ZOR?.INI", false},
                                           {"", false}}) {
      PcSetFileMode(mode);
      EXPECT_EQ(FileExists(View(c.name)), c.exists) << c.name << " in mode " << int(mode);
      EXPECT_EQ(PcFileMode(), mode) << c.name;
      EXPECT_EQ(OpenFiles(), 0) << c.name;
    }
  }
}

TEST_F(FilesTest, FileExistsIsFalseWhenDosRefusesTheOpen) {
  Drive().Put("ZOR.INI", "");
  PcSetFileMode(kOpenReadWrite);
  Drive().FailNext(sim::FileOp::kOpen);
  EXPECT_FALSE(FileExists(View("ZOR.INI")));
  EXPECT_EQ(PcFileMode(), kOpenReadWrite);
  // The injected failure hits one open only, so the same name is found again: the earlier false
  // answer is not remembered.
  EXPECT_TRUE(FileExists(View("ZOR.INI")));
}

TEST_F(FilesTest, ReadLineEndsAtLineFeedDropsCarriageReturnsAndStopsAtCtrlZ) {
  const std::string line300(300, 'x');
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  };
  // A line holds at most 255 characters and the rest is dropped up to the line feed: of 256 z and
  // a Q, 255 z remain and the next line is R. The literals are split after \x1A because a
  // hexadecimal escape would take a following B or C as another digit.
  for (const Case& c : std::vector<Case>{
           {"CR LF", "[LCD]\r\nX=20\r\n", {"[LCD]", "X=20"}},
           {"LF only", "[LCD]\nX=20\n", {"[LCD]", "X=20"}},
           {"CR in the middle", "X=\r2\r0\r\n", {"X=20"}},
           {"CR alone ends nothing", "A\rB\n", {"AB"}},
           {"blank lines kept", "A\n\r\n\nB\n", {"A", "", "", "B"}},
           {"last line without LF", "A\r\nB=2", {"A", "B=2"}},
           {"Ctrl-Z ends the file",
            "A\r\n\x1A"
            "B\r\n",
            {"A"}},
           {"Ctrl-Z inside a line",
            "AB\x1A"
            "CD\nE\n",
            {"AB"}},
           {"empty file", "", {}},
           {"only Ctrl-Z", "\x1A", {}},
           {"300 characters", line300 + "\r\nNEXT\r\n", {std::string(255, 'x'), "NEXT"}},
           {"255 characters", std::string(255, 'y') + "\n", {std::string(255, 'y')}},
           {"256 characters", std::string(256, 'z') + "Q\nR", {std::string(255, 'z'), "R"}},
       }) {
    Drive().Put("ZOR.INI", c.content);
    EXPECT_EQ(ReadLines("zor.ini"), c.lines) << c.what;
    EXPECT_FALSE(failed_) << c.what;
    EXPECT_EQ(OpenFiles(), 0) << c.what;
  }
}

TEST_F(FilesTest, ReaderCarriesLinesAcrossItsBuffer) {
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    // The value's length runs from 0 to 36, so line ends fall at many different places in the
    // reader's buffer.
    expected.push_back("KEY" + std::to_string(i) + "=" + std::string(size_t(i % 37), 'v'));
    content += expected.back() + "\r\n";
  }
  Drive().Put("BIG.INI", content +
                             "\x1A"
                             "GARBAGE\r\n");
  EXPECT_EQ(ReadLines("BIG.INI"), expected);
  EXPECT_FALSE(failed_);

  // A Ctrl-Z as the first byte of a later buffer still ends the file.
  Drive().Put("EDGE.INI", std::string(127, 'a') + "\n" +
                              "\x1A"
                              "more\n");
  // The 127 letters and the line feed make exactly 128 bytes, one full buffer.
  EXPECT_EQ(ReadLines("EDGE.INI"), std::vector<std::string>{std::string(127, 'a')});

  // A carriage return as the last byte of a buffer: the line ends only at the line feed that the
  // next buffer brings, and goes on when another character comes first.
  Drive().Put("SPLIT.INI", std::string(127, 'a') + "\r\nB\n");
  EXPECT_EQ(ReadLines("SPLIT.INI"), (std::vector<std::string>{std::string(127, 'a'), "B"}));
  Drive().Put("SPLIT.INI", std::string(127, 'a') + "\rB\n");
  EXPECT_EQ(ReadLines("SPLIT.INI"), std::vector<std::string>{std::string(127, 'a') + "B"});
}

TEST_F(FilesTest, AFailedReadEndsTheFileAndIsReported) {
  std::string content;
  for (int i = 0; i < 40; ++i) content += "LINE" + std::to_string(10 + i) + "\r\n";  // 8 each
  Drive().Put("ZOR.INI", content);
  // The 1 lets the first read through and fails the second. At 8 bytes a line the 128 bytes read
  // hold 16 lines, LINE10 to LINE25.
  Drive().FailNext(sim::FileOp::kRead, 1);
  const std::vector<std::string> lines = ReadLines("ZOR.INI");
  EXPECT_TRUE(failed_);
  ASSERT_EQ(lines.size(), 16u);  // the first 128 bytes
  EXPECT_EQ(lines.back(), "LINE25");
  EXPECT_EQ(OpenFiles(), 0);

  ASSERT_EQ(ReadLines("ZOR.INI").size(), 40u);  // the next read starts afresh
  EXPECT_FALSE(failed_);
}

TEST_F(FilesTest, TextOpenReadsReadOnlyWhateverTheModeAndFailsQuietly) {
  Drive().Put("ZOR.INI", "A\r\n", kAttrReadOnly);
  // The file is read-only, so the open would fail if TextOpen used this mode.
  PcSetFileMode(kOpenReadWrite);
  TextFile text;
  ASSERT_TRUE(text.TextOpen(View("ZOR.INI")));
  EXPECT_EQ(PcFileMode(), kOpenReadWrite);
  char c = 0;
  std::string chars;
  while (text.TextReadChar(c)) chars += c;
  EXPECT_EQ(chars, "A\r\n");  // single characters come as they are
  text.TextClose();
  EXPECT_EQ(OpenFiles(), 0);

  // The same object is used again after a failed open. It must then act like a file at its end,
  // and closing it must do no harm.
  EXPECT_FALSE(text.TextOpen(View("MISSING.INI")));
  EXPECT_TRUE(text.TextEof());
  EXPECT_FALSE(text.TextReadChar(c));
  TextFile::Line line;
  // The old text shows that TextReadLine empties the line when there is nothing to read, so a
  // caller does not take the previous line for a new one.
  line.Assign("old");
  text.TextReadLine(line);
  EXPECT_TRUE(line.Empty());
  text.TextClose();
  EXPECT_EQ(OpenFiles(), 0);
}

}  // namespace
