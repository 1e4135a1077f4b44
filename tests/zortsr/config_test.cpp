// The resident configuration loader and its string helpers, reading zor.ini from drive C:.
#include "zortsr/config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/gamepad.h"
#include "common/text.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/machine.h"

namespace {

// Copies by length and does not look for a terminator, so a text may contain any code.
std::string Text(TextView view) {
  return std::string(view.chars, view.length);
}

// N is deduced from the argument, which lets one helper serve bounded strings of different
// capacities, such as whole lines and short LCD commands.
template <uint8_t N>
std::string Bytes(const BoundedString<N>& text) {
  return Text(text.View());
}

TextFile::Line LineOf(const std::string& text) {
  TextFile::Line line{};
  line.Assign(sim::ViewOf(text));
  return line;
}

// ---- String helpers ----

TEST(ConfigStrings, TrimTextDropsCodesUpTo32AtBothEnds) {
  // Pairs of input and expected result. Blanks inside the text stay, as in "A B", and a text of
  // blanks alone becomes empty.
  const std::pair<std::string, std::string> cases[] = {
      {"  X=20  ", "X=20"},
      {"\t\r\x01NAME=A B\x1F\r", "NAME=A B"},
      {"\xC4x\xC4", "\xC4x\xC4"},  // codes above 127 are not blanks
      {" \x7F ", "\x7F"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [text, trimmed] : cases) {
    EXPECT_EQ(Text(TrimText(sim::ViewOf(text))), trimmed) << '"' << text << '"';
  }
}

TEST(ConfigStrings, UpperTextChangesOnlyTheLettersAToZ) {
  // The characters ` { @ [ are the direct neighbours of the two letter ranges, so a range that is
  // off by one would show. \xE4 stands for a letter outside ASCII, which must stay as it is.
  const TextFile::Line upper = UpperText(LineOf("/nokb az`{@[ \xE4Zq"));
  EXPECT_EQ(Bytes(upper), "/NOKB AZ`{@[ \xE4ZQ");
}

TEST(ConfigStrings, DecimalValueTakesLow16BitsOfA32BitNumber) {
  struct Case {
    const char* text;
    bool valid;
    // The expected low 16 bits, or 0 for an invalid text, which is also what DecimalValue returns
    // in that case.
    uint16_t value;
  };
  // The value must fit in 32 bits before it is cut: 4294967295 gives 0xFFFF, but 4294967296 is
  // invalid. 115200 - 65536 = 49664 = 0xC200, and -7936 wraps to 65536 - 7936 = 57600. Leading
  // blanks are accepted, trailing ones are not.
  const Case cases[] = {
      {"12", true, 12},
      {" 12", true, 12},
      {"+5", true, 5},
      {"-1", true, 0xFFFF},
      {"$FF", true, 0xFF},
      {"$fe", true, 0xFE},
      {"-$10", true, 0xFFF0},
      {"0115200", true, 0xC200},
      {"65536", true, 0},
      {"-7936", true, 57600},
      {"4294967295", true, 0xFFFF},
      {"$FFFFFFFF", true, 0xFFFF},
      {"4294967296", false, 0},
      {"99999999999", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"1x", false, 0},
      {"12 ", false, 0},
      {"+-5", false, 0},
      {"1.5", false, 0},
      {"$FG", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A marker that no row yields, so a store made for an invalid text would be noticed.
    uint16_t value = 0x5A5A;
    EXPECT_EQ(ReadDecimalValue(View(c.text), value), c.valid);
    EXPECT_EQ(value, c.valid ? c.value : 0x5A5A) << "an invalid text leaves the value alone";
    // This form has no way to report failure: an invalid text and a written 0 both give 0.
    EXPECT_EQ(DecimalValue(View(c.text)), c.value);
  }
}

// ---- The loader ----

struct Host {
  GamepadDecoder gamepad;
  ResidentConfig config;
  // Empty because the tests call the loader themselves.
  void Main() {}
};

// A program run that loads `file` (none when `file` is null) as zor.ini.
class Loader : public testing::Test {
 protected:
  // The file has to be on the drive before LoadConfiguration runs. The returned host belongs to
  // the program run, so callers check it before they call pc.End().
  Host& Load(const std::string* file) {
    if (file != nullptr) pc.Dos().Files().Put("ZOR.INI", *file);
    Host& host = pc.Begin<Host>("");
    host.config.LoadConfiguration(host.gamepad);
    return host;
  }
  Host& Load(const std::string& file) { return Load(&file); }
  // Ends the run for tests that stop after their checks. Tests that load several files end each
  // run themselves, hence the question whether one is still open.
  void TearDown() override {
    if (pc.Running()) pc.End();
  }

  // A fresh machine for each test, but files put on its drive stay there from one run to the next
  // within a test.
  sim::Machine pc;
};

// What a configuration program writes for an LCD definition with all its defaults.
const char kDefaultLcdSection[] =
    "[LCD]\r\nNAME=Display1\r\nBAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\nX=20\r\nY=4\r\n"
    "STARTX=1\r\nSTARTY=1\r\nCLRSCR=FE58\r\nHIDECURSOR=FE54FE4B\r\nGOTOXY=FE47\r\nXYOFFSET=0\r\n"
    "CUSTCHAR=FE4E\r\nCUSTSTART=0\r\n";

TEST_F(Loader, FileWrittenByTheConfigurationProgramSetsEveryField) {
  Host& host = Load(std::string(kDefaultLcdSection) +
                    "\r\n[LCDCFG]\r\nLINE1=B\r\nLINE2=A\r\nLINE3=TNN\r\nLINE4=TSB\r\n"
                    "\r\n[GAMEPAD]\r\nNAME=Pad\r\nXNONE=255\r\nXLEFT=128\r\nXRIGHT=127\r\n"
                    "YNONE=254\r\nYUP=1\r\nYDOWN=2\r\nPREVTRACK=1\r\nNEXTTRACK=4\r\nSTOP=8\r\n"
                    "PLAY=2\r\nPREVDISC=16\r\nNEXTDISC=32\r\nPREVDIR=64\r\nNEXTDIR=128\r\n"
                    "SELECT=256\r\nSTART=-32768\r\n");
  const ResidentConfig& config = host.config;
  const LcdSettings& lcd = config.lcd;
  EXPECT_EQ(config.LcdConfigured, 1);
  EXPECT_EQ(config.GamepadConfigured, 1);
  EXPECT_EQ(lcd.BaudRate, 9600u);
  EXPECT_EQ(lcd.DataBits, 8);
  // Parity is stored as a code: N is 0, O is 1 and E is 3.
  EXPECT_EQ(lcd.ParityCode, 0);
  EXPECT_EQ(lcd.StopBits, 1);
  EXPECT_EQ(lcd.LcdWidth, 20);
  EXPECT_EQ(lcd.LcdHeight, 4);
  EXPECT_EQ(lcd.FirstColumn, 1);
  EXPECT_EQ(lcd.FirstRow, 1);
  // Commands are written as pairs of hex digits, so FE58 becomes the two bytes FE and 58.
  EXPECT_EQ(Bytes(lcd.ClearCommand), "\xFE\x58");
  EXPECT_EQ(Bytes(lcd.HideCursorCommand), "\xFE\x54\xFE\x4B");
  EXPECT_EQ(Bytes(lcd.GotoCommand), "\xFE\x47");
  EXPECT_EQ(lcd.GotoOffset, 0);
  EXPECT_EQ(Bytes(lcd.CustomCharCommand), "\xFE\x4E");
  EXPECT_EQ(lcd.FirstCustomChar, 0);
  const LineMode modes[] = {LineMode::kBand, LineMode::kAlbum, LineMode::kTrackNumberAndName,
                            LineMode::kTimeSpectrumBitrate};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lcd.LineModes[i], modes[i]) << "LINE" << i + 1;
  const GamepadDecoderState& pad = host.gamepad.state;
  // The order is that of the file: XNONE, XLEFT, XRIGHT, YNONE, YUP, YDOWN. All six values differ,
  // so two swapped fields would show.
  const std::vector<uint8_t> axes(pad.AxisValues, pad.AxisValues + 6);
  EXPECT_EQ(axes, (std::vector<uint8_t>{255, 128, 127, 254, 1, 2}));
  // Again in file order, from PREVTRACK at index 0 to START at index 9. START=-32768 is stored as
  // the bit pattern 0x8000.
  const std::vector<uint16_t> masks(pad.ButtonMasks, pad.ButtonMasks + 10);
  EXPECT_EQ(masks, (std::vector<uint16_t>{1, 4, 8, 2, 16, 32, 64, 128, 256, 0x8000}));
}

// The serial settings that every configured LCD section below needs.
const std::string kUsableLine = "BAUD=9600\nLENGTH=8\nSTOP=1\n";

// A zor.ini that DOS refuses to open counts as none: the start-up goes on without it.
TEST_F(Loader, NoFileOrOneThatDoesNotOpenConfiguresNothingAndBlanksTheLineModes) {
  // The missing file has to come first, because the second round leaves a ZOR.INI on the drive.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "missing");
    if (refused) {
      // The content would configure the LCD if it were read, so the flag checked below stays 0
      // only because the open fails.
      pc.Dos().Files().Put("ZOR.INI", "[LCD]\nNAME=Display1\n" + std::string(kUsableLine));
      pc.Dos().Files().FailNext(sim::FileOp::kOpen);
    }
    Host& host = pc.Begin<Host>("");
    // Set to something other than blank beforehand, to prove that the loader itself writes kBlank.
    for (LineMode& mode : host.config.lcd.LineModes) mode = LineMode::kBand;
    // The result is true, since having no configuration is a normal start and not an error.
    EXPECT_TRUE(host.config.LoadConfiguration(host.gamepad));
    EXPECT_EQ(host.config.LcdConfigured, 0);
    EXPECT_EQ(host.config.GamepadConfigured, 0);
    for (LineMode mode : host.config.lcd.LineModes) EXPECT_EQ(mode, LineMode::kBlank);
    EXPECT_EQ(host.config.lcd.BaudRate, 0u);
    pc.End();
  }
}

// One row of the edge-case table: a label for the failure trace, the whole text of zor.ini and the
// checks to make on the loaded host.
struct Edge {
  const char* what;
  std::string file;
  std::function<void(const Host&)> check;
};

const ResidentConfig& Config(const Host& host) {
  return host.config;
}
const LcdSettings& Lcd(const Host& host) {
  return host.config.lcd;
}

std::vector<Edge> EdgeCases() {
  // Valid serial settings, so that in the rows built on this text the NAME line alone decides
  // whether the LCD is configured.
  const std::string lcd = "[LCD]\n" + kUsableLine;
  return {
      {"an empty name configures the LCD", lcd + "NAME=\n",
       [](const Host& h) { EXPECT_EQ(Config(h).LcdConfigured, 1); }},
      {"NAME=NONE has no effect", lcd + "NAME=NONE\n",
       [](const Host& h) { EXPECT_EQ(Config(h).LcdConfigured, 0); }},
      {"a name beginning with NONE configures nothing", lcd + "NAME=NONEXISTENT\n",
       [](const Host& h) { EXPECT_EQ(Config(h).LcdConfigured, 0); }},
      {"a short name is no NONE", lcd + "NAME=NON\n",
       [](const Host& h) { EXPECT_EQ(Config(h).LcdConfigured, 1); }},
      {"the flag stays set once set", lcd + "NAME=A\nNAME=NONE\n",
       [](const Host& h) { EXPECT_EQ(Config(h).LcdConfigured, 1); }},
      {"section names are found in any letter case", "[lcd]\n" + kUsableLine + "NAME=A\nX=16\n",
       [](const Host& h) {
         // The usable serial settings were found under [lcd] as well, otherwise the flag would be
         // 0.
         EXPECT_EQ(Config(h).LcdConfigured, 1);
         EXPECT_EQ(Lcd(h).LcdWidth, 16);
       }},
      {"blanks inside the brackets belong to the name", "[ LCD ]\n" + kUsableLine + "NAME=A\n",
       [](const Host& h) { EXPECT_EQ(Config(h).LcdConfigured, 0); }},
      {"a header names its section up to its first ]",
       "[LCD\n" + kUsableLine + "NAME=A\n[LCD] ; main display\nX=16\n[LCDD\nY=2\n",
       [](const Host& h) {
         // The unclosed [LCD is not taken for the LCD section, so its NAME is lost. The remark
         // after the ] of the next header does no harm, and X=16 counts. The unclosed [LCDD still
         // ends that section, which keeps Y=2 out.
         EXPECT_EQ(Config(h).LcdConfigured, 0);
         EXPECT_EQ(Lcd(h).LcdWidth, 16);
         EXPECT_EQ(Lcd(h).LcdHeight, 0);
       }},
      {"only the first section of a name counts",
       "[LCD]\nNAME=NONE\nX=20\n[GAMEPAD]\nNAME=Pad\n[Lcd]\n" + kUsableLine +
           "NAME=A\nX=0\n[LCDCFG]\nLINE1=B\n[GAMEPAD]\nNAME=NONE\nYUP=9\n[LCDCFG]\nLINE1=A\n",
       [](const Host& h) {
         // [Lcd] is a second section of the same name in spite of its letter case, so its NAME=A
         // and X=0 are passed over and the width stays 20.
         EXPECT_EQ(Config(h).LcdConfigured, 0);
         EXPECT_EQ(Lcd(h).LcdWidth, 20);
         EXPECT_EQ(Lcd(h).LineModes[0], LineMode::kBand);
         // The first [GAMEPAD] sets the flag with NAME=Pad; NAME=NONE and YUP=9 in the second one
         // are not looked at.
         EXPECT_EQ(Config(h).GamepadConfigured, 1);
         EXPECT_EQ(h.gamepad.state.AxisValues[kYUp], 0);
       }},
      {"lines before the first header are ignored", kUsableLine + "NAME=A\n[LCD]\n",
       [](const Host& h) { EXPECT_EQ(Config(h).LcdConfigured, 0); }},
      {"keys are found in any letter case, blanks around them count",
       "[LCD]\nbaud=9600\nBAUD = 2400\nX =16\nx=20\n",
       [](const Host& h) {
         // "BAUD " and "X " with a blank before the equals sign are different keys, so 2400 and 16
         // are not taken, while the lower-case baud and x are.
         EXPECT_EQ(Lcd(h).BaudRate, 9600u);
         EXPECT_EQ(Lcd(h).LcdWidth, 20);
       }},
      {"blanks before a header or a key belong to the line, those at its end do not",
       "\t [LCD] \r\n   X=16 \t\r\n[LCD]\r\n   X=16\r\nY=2 \t\r\n",
       [](const Host& h) {
         // The indented [LCD] is no header, and in the real section the indented X is no key. The
         // blanks after Y=2 are dropped before the number is read, which matters because "2 "
         // would be invalid.
         EXPECT_EQ(Lcd(h).LcdWidth, 0);
         EXPECT_EQ(Lcd(h).LcdHeight, 2);
       }},
      {"only the first line of a key counts",
       "[LCD]\n" + kUsableLine + "BAUD=2400\nNAME=NONE\nNAME=A\nX=20\nx=0\nLENGTH=\nLENGTH=7\n",
       [](const Host& h) {
         // NAME=NONE is the first NAME line and settles the matter, so the later NAME=A cannot
         // configure the LCD.
         EXPECT_EQ(Config(h).LcdConfigured, 0);
         EXPECT_EQ(Lcd(h).BaudRate, 9600u);
         EXPECT_EQ(Lcd(h).LcdWidth, 20);
         // LENGTH=8 comes from the usable settings at the top, so neither the empty LENGTH nor
         // LENGTH=7 changes it.
         EXPECT_EQ(Lcd(h).DataBits, 8);
       }},
      {"a baud rate outside the list leaves the rate", "[LCD]\nBAUD=14400\n",
       [](const Host& h) { EXPECT_EQ(Lcd(h).BaudRate, 0u); }},
      {"a rate with a leading zero is outside the list", "[LCD]\nBAUD=0115200\n",
       [](const Host& h) { EXPECT_EQ(Lcd(h).BaudRate, 0u); }},
      {"115200 is taken as text", "[LCD]\nBAUD=115200\n",
       [](const Host& h) { EXPECT_EQ(Lcd(h).BaudRate, 115200u); }},
      {"rates are compared as 16-bit patterns", "[LCD]\nBAUD=-7936\n",
       [](const Host& h) { EXPECT_EQ(Lcd(h).BaudRate, 57600u); }},
      {"an empty value is ignored, and it is the key's line",
       "[LCD]\nBAUD=\nBAUD=2400\nX=\nCLRSCR=\n",
       [](const Host& h) {
         // The empty BAUD line is the first one of its key, so BAUD=2400 after it is not
         // considered and the rate keeps its initial 0.
         EXPECT_EQ(Lcd(h).BaudRate, 0u);
         EXPECT_EQ(Lcd(h).LcdWidth, 0);
         EXPECT_EQ(Bytes(Lcd(h).ClearCommand), "");
       }},
      {"single-character choices", "[LCD]\nLENGTH=7\nPARITY=E\nSTOP=2\n",
       [](const Host& h) {
         EXPECT_EQ(Lcd(h).DataBits, 7);
         EXPECT_EQ(Lcd(h).ParityCode, 3);
         EXPECT_EQ(Lcd(h).StopBits, 2);
       }},
      {"single characters outside the choices change nothing",
       "[LCD]\nLENGTH=9\nPARITY=M\nSTOP=3\n",
       [](const Host& h) {
         EXPECT_EQ(Lcd(h).DataBits, 0);
         // 0 is the initial value and also the code for no parity, so a refused letter leaves the
         // setting at no parity.
         EXPECT_EQ(Lcd(h).ParityCode, 0);
         EXPECT_EQ(Lcd(h).StopBits, 0);
       }},
      {"odd parity is code 1", "[LCD]\nPARITY=O\n",
       [](const Host& h) { EXPECT_EQ(Lcd(h).ParityCode, 1); }},
      {"numbers keep their low 8 bits, invalid ones store 0",
       "[LCD]\nX=276\nY=abc\nSTARTX=$1\nSTARTY=1\nXYOFFSET=128\nCUSTSTART=264\n",
       [](const Host& h) {
         // 276 - 256 = 20. In the same way CUSTSTART=264 gives 8, while 128 fits and is kept as an
         // unsigned value.
         EXPECT_EQ(Lcd(h).LcdWidth, 20);
         // An invalid number is stored as 0 and does not leave the field alone, unlike an empty
         // value or a refused choice.
         EXPECT_EQ(Lcd(h).LcdHeight, 0);
         EXPECT_EQ(Lcd(h).FirstColumn, 1);
         EXPECT_EQ(Lcd(h).FirstRow, 1);
         EXPECT_EQ(Lcd(h).GotoOffset, 128);
         EXPECT_EQ(Lcd(h).FirstCustomChar, 8);
       }},
      {"two-byte commands take one or two whole pairs",
       "[LCD]\nCLRSCR=FE5\nGOTOXY=11\nCUSTCHAR=FE4E\n",
       [](const Host& h) {
         // FE5 has an odd digit, and the whole command is dropped instead of keeping the FE.
         EXPECT_EQ(Bytes(Lcd(h).ClearCommand), "");
         EXPECT_EQ(Bytes(Lcd(h).GotoCommand), "\x11");
         EXPECT_EQ(Bytes(Lcd(h).CustomCharCommand), "\xFE\x4E");
       }},
      {"a custom-character command of three pairs is empty", "[LCD]\nCUSTCHAR=FE4E00\n",
       [](const Host& h) { EXPECT_EQ(Bytes(Lcd(h).CustomCharCommand), ""); }},
      {"four hide-cursor bytes", "[LCD]\nHIDECURSOR=FE54FE4B\n",
       [](const Host& h) { EXPECT_EQ(Bytes(Lcd(h).HideCursorCommand), "\xFE\x54\xFE\x4B"); }},
      {"a ninth digit leaves three hide-cursor bytes", "[LCD]\nHIDECURSOR=FE54FE4B0\n",
       [](const Host& h) { EXPECT_EQ(Bytes(Lcd(h).HideCursorCommand), "\xFE\x54\xFE"); }},
      {"three pairs give three hide-cursor bytes", "[LCD]\nHIDECURSOR=FE54FE\n",
       [](const Host& h) { EXPECT_EQ(Bytes(Lcd(h).HideCursorCommand), "\xFE\x54\xFE"); }},
      {"a single digit empties the hide-cursor command", "[LCD]\nHIDECURSOR=F\n",
       [](const Host& h) { EXPECT_EQ(Bytes(Lcd(h).HideCursorCommand), ""); }},
      {"line modes by exact code",
       "[LCDCFG]\nLINE1=S\nLINE2:TN\nLINE2=TNN\nLINE3=TN\nLINE4=TSB\nLINE4=N\n",
       [](const Host& h) {
         // LINE2:TN lacks the equals sign, so it does not use up the key and LINE2=TNN still
         // counts. For LINE4 the first line, TSB, wins over N.
         const LineMode modes[] = {LineMode::kSpectrumAnalyzer, LineMode::kTrackNumberAndName,
                                   LineMode::kTrackName, LineMode::kTimeSpectrumBitrate};
         for (int i = 0; i < 4; ++i) EXPECT_EQ(Lcd(h).LineModes[i], modes[i]) << "line " << i + 1;
       }},
      {"unknown codes and line numbers are ignored",
       "[LCDCFG]\nLINE1=A\nLINE1=b\nLINE1=AA\nLINE5=B\nLINE0=B\nLINE2=\nLINE=B\n",
       [](const Host& h) {
         EXPECT_EQ(Lcd(h).LineModes[0], LineMode::kAlbum);
         for (int i = 1; i < 4; ++i) EXPECT_EQ(Lcd(h).LineModes[i], LineMode::kBlank);
       }},
      {"gamepad name and numbers",
       "[GAMEPAD]\nNAME=\nXLEFT=300\nXRIGHT=7\nXRIGHT=\nXRIGHT=1x\nPLAY=-1\nSTART=$200\n",
       [](const Host& h) {
         // An empty name is enough here, as the gamepad section has no serial settings that must
         // be usable.
         EXPECT_EQ(Config(h).GamepadConfigured, 1);
         EXPECT_EQ(Config(h).LcdConfigured, 0);
         // Axis values keep 8 bits, 300 - 256 = 44, while button masks keep 16, so PLAY=-1 becomes
         // 0xFFFF.
         EXPECT_EQ(h.gamepad.state.AxisValues[kXLeft], 44);
         EXPECT_EQ(h.gamepad.state.AxisValues[kXRight], 7);
         EXPECT_EQ(h.gamepad.state.ButtonMasks[3], 0xFFFF);
         EXPECT_EQ(h.gamepad.state.ButtonMasks[9], 0x200);
       }},
      {"NAME=NONE leaves the gamepad unconfigured", "[GAMEPAD]\nNAME=NONE\nYUP=9\n",
       [](const Host& h) {
         EXPECT_EQ(Config(h).GamepadConfigured, 0);
         // The numbers are stored even with NAME=NONE, so code that uses them has to go by the
         // flag and not by the values.
         EXPECT_EQ(h.gamepad.state.AxisValues[kYUp], 9);
       }},
      {"keys of one section mean nothing in another", "[GAMEPAD]\nX=16\n[LCD]\nSTART=5\nYUP=1\n",
       [](const Host& h) {
         // X is a key of the LCD section, and START and YUP are keys of the gamepad section, so
         // each of them is ignored where it stands.
         EXPECT_EQ(Lcd(h).LcdWidth, 0);
         EXPECT_EQ(h.gamepad.state.ButtonMasks[9], 0);
         EXPECT_EQ(h.gamepad.state.AxisValues[kYUp], 0);
       }},
      {"a line longer than 255 characters is cut and its rest skipped",
       "[LCD]\nY=4" + std::string(252, ' ') + "X=30\nSTARTX=1",
       [](const Host& h) {
         // Y=4 and 252 blanks make exactly 255 characters. The blanks are then trimmed, leaving 4,
         // and the X=30 beyond the limit must not be read as a line of its own.
         EXPECT_EQ(Lcd(h).LcdHeight, 4);
         EXPECT_EQ(Lcd(h).LcdWidth, 0);
         EXPECT_EQ(Lcd(h).FirstColumn, 1) << "a last line without a line end counts";
       }},
      {"a Ctrl-Z ends the file", "[LCD]\nX=16\n\x1AY=2\n",
       [](const Host& h) {
         // What was read before the Ctrl-Z (code 1Ah) stays in force; Y=2 after it is treated as
         // lying past the end.
         EXPECT_EQ(Lcd(h).LcdWidth, 16);
         EXPECT_EQ(Lcd(h).LcdHeight, 0);
       }},
  };
}

TEST_F(Loader, EdgeCasesOfTheSectionRules) {
  for (const Edge& edge : EdgeCases()) {
    SCOPED_TRACE(edge.what);
    // The checks run while the program is still open, and the next round replaces ZOR.INI and
    // begins a new run, so no row sees fields set by an earlier one.
    edge.check(Load(edge.file));
    pc.End();
  }
}

// Such a section would have port 1 programmed with a zero speed, word length or stop bits.
TEST_F(Loader, LcdWithoutUsableSerialSettingsIsNotConfigured) {
  // The settings lines and the expected flag. The first row is complete; each other row lacks one
  // setting or gives it a value that cannot be used, and that alone must keep the flag at 0.
  const std::pair<std::string, uint8_t> cases[] = {
      {"BAUD=9600\nLENGTH=8\nSTOP=1\n", 1},  {"LENGTH=8\nSTOP=1\n", 0},
      {"BAUD=14400\nLENGTH=8\nSTOP=1\n", 0}, {"BAUD=9600\nLENGTH=9\nSTOP=1\n", 0},
      {"BAUD=9600\nLENGTH=8\n", 0},          {"BAUD=9600\nLENGTH=8\nSTOP=0\n", 0},
  };
  for (const auto& [lines, configured] : cases) {
    SCOPED_TRACE(lines);
    EXPECT_EQ(Load("[LCD]\nNAME=Display1\n" + lines).config.LcdConfigured, configured);
    pc.End();
  }
}

TEST_F(Loader, FileThatCannotBeReadToItsEndConfiguresNeitherDevice) {
  // Both NAME lines lie in the reader's first buffer of 128 bytes; the comment needs a second.
  const std::string file =
      "[GAMEPAD]\r\nNAME=Pad\r\n[LCD]\r\nNAME=Display1\r\n" + kUsableLine + std::string(300, ';');
  // The same text without a failure configures both devices, which shows that the zeros below come
  // from the read error.
  Host& complete = Load(file);
  EXPECT_EQ(complete.config.LcdConfigured, 1);
  EXPECT_EQ(complete.config.GamepadConfigured, 1);
  pc.End();

  // The first read succeeds and the second fails. Both NAME lines and the serial settings end at
  // byte 69, within the first 128, so the loader has seen everything it needs by the time the
  // error occurs.
  pc.Dos().Files().FailNext(sim::FileOp::kRead, 1);
  pc.Dos().Files().Put("ZOR.INI", file);
  Host& failed = pc.Begin<Host>("");
  EXPECT_FALSE(failed.config.LoadConfiguration(failed.gamepad)) << "reported to the start-up";
  // Both flags must be 0 even though their sections were read in full: a file that breaks off
  // configures nothing.
  EXPECT_EQ(failed.config.LcdConfigured, 0);
  EXPECT_EQ(failed.config.GamepadConfigured, 0);
}

}  // namespace
