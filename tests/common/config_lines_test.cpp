// Tests of the walk through zor.ini's lines that the small readers share.
#include "common/config_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bounded_string.h"
#include "common/config_records.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/machine.h"

namespace {

// Feeds small ini texts to ConfigLineReader and compares what it hands out with expected lists.
// HandedLines stores each text as ZOR.INI on the simulated drive, opens it, takes lines until
// NextLine returns false, and turns them into SECTION:LINE strings. The reader works through the
// simulated DOS, so SetUp begins an empty program on pc_ before reading starts and TearDown ends
// it.
class ConfigLinesTest : public ::testing::Test {
 protected:
  struct Host {
    void Main() {}
  };
  void SetUp() override { pc_.Begin<Host>(""); }
  void TearDown() override { pc_.End(); }

  // The name of key `key` of `section` as the reader numbers them.
  static std::string KeyName(ConfigSection section, uint8_t key) {
    // NAME occurs in all three sections under one shared number, so it is settled before the
    // tables of each section's own keys are indexed.
    if (key == kNameKeyIndex) return kNameKey;
    const char* const* const keys[] = {kLcdKeys, kLineKeys, kGamepadKeys};
    const uint8_t counts[] = {kLcdKeyCount, kLcdLineCount, kGamepadKeyCount};
    const uint8_t s = uint8_t(section);
    // The section is checked before it indexes counts, and the key before it indexes keys. A
    // number out of range gives "?", which then fails the comparison in HandedLines.
    return s < 3 && key < counts[s] ? keys[s][key] : "?";
  }

  // Every line handed to the readers, as "SECTION:LINE"; its key and value must make the line.
  std::vector<std::string> HandedLines(const std::string& content) {
    pc_.Dos().Files().Put("ZOR.INI", content);
    std::vector<std::string> lines;
    ConfigLineReader reader;
    EXPECT_TRUE(reader.Open(View("zor.ini")));
    while (reader.NextLine()) {
      const char* const names[] = {kLcdSection, kLineModeSection, kGamepadSection, "?"};
      const std::string section = names[uint8_t(reader.CurrentSection())];
      const TextView line = reader.CurrentLine();
      const TextView value = reader.CurrentValue();
      lines.push_back(section + ":" + std::string(line.chars, line.length));
      // Ties the three accessors together: for "BaUd=x=y " the line is BAUD=x=y, the key must
      // number BAUD and the value must be x=y.
      EXPECT_EQ(KeyName(reader.CurrentSection(), reader.CurrentKey()) + "=" +
                    std::string(value.chars, value.length),
                std::string(line.chars, line.length));
    }
    EXPECT_TRUE(reader.Close());
    return lines;
  }

  sim::Machine pc_;
};

TEST_F(ConfigLinesTest, EachSectionHandsTheFirstLineOfEachOfItsOwnKeys) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> handed;
  };
  // Lines expected to be handed out keep the order of the file. In the fourth case "PLAY =4" is
  // left out because its key includes the blank, while "NEXTDIR==6" is split at the first = and
  // has the value "=6".
  const Case cases[] = {
      {"keys of another section are not handed",
       "[LCD]\r\nBAUD=9600\r\nXNONE=1\r\nLINE1=B\r\nNAME=A\r\n"
       "[LCDCFG]\r\nLINE2=A\r\nNAME=B\r\nBAUD=1\r\n"
       "[GAMEPAD]\r\nNAME=C\r\nSTOP=4\r\nXNONE=2\r\nBAUD=3\r\nLINE3=S\r\n",
       {"LCD:BAUD=9600", "LCD:NAME=A", "LCDCFG:LINE2=A", "GAMEPAD:NAME=C", "GAMEPAD:STOP=4",
        "GAMEPAD:XNONE=2"}},
      {"the first line of a key counts in each section",
       "[LCD]\nSTOP=1\nSTOP=2\nNAME=X\nNAME=Y\n[GAMEPAD]\nSTOP=3\nNAME=Z\nSTOP=4\n",
       {"LCD:STOP=1", "LCD:NAME=X", "GAMEPAD:STOP=3", "GAMEPAD:NAME=Z"}},
      {"keys in any letter case, made capitals, the end trimmed",
       "[lcd] comment\nhideCursor=27 12  \t\r\nBaUd=x=y \n",
       {"LCD:HIDECURSOR=27 12", "LCD:BAUD=x=y"}},
      {"a key is the whole text before the first =",
       "[GAMEPAD]\nPREVTRACKS=1\nPREV TRACK=2\n PLAY=3\nPLAY =4\n=5\nSELECT\nNEXTDIR==6\n",
       {"GAMEPAD:NEXTDIR==6"}},
      {"a later section of a name and lines outside the known ones are ignored",
       "BAUD=1\n[LCD]\nX=20\n[OTHER]\nY=4\n[LCD]\nY=2\n[LCD\nX=1\n[GAMEPAD]\nSTART=8\n",
       {"LCD:X=20", "GAMEPAD:START=8"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HandedLines(c.content), c.handed) << c.what;
  }
}

}  // namespace
