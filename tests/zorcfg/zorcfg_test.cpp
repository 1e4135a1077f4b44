// Scripted sessions of the whole configuration program: its start, main menu and final write.
#include "zorcfg/zorcfg.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/pic_regs.h"
#include "pc/uart_regs.h"
#include "tests/zorcfg/session.h"

namespace {

using namespace zorcfg_test;

class ZorcfgTest : public SessionTest {};

// The one entry LCD1=Display1 names the section that holds the definition. The text serves both as
// input and as the expected content after the run, since choosing a display must leave the library
// alone.
const std::string kDisplay1Library =
    Lines({"[LCDS]", "LCD1=Display1", "[Display1]", "BAUD=9600", "LENGTH=8", "PARITY=N", "STOP=1",
           "X=20", "Y=4", "STARTX=1", "STARTY=1", "CLRSCR=FE58", "HIDECURSOR=FE54FE4B",
           "GOTOXY=FE47", "XYOFFSET=0", "CUSTCHAR=FE4E", "CUSTSTART=0"});

TEST_F(ZorcfgTest, QuitInAnEmptyFolderWritesOnlyTheDefaultConfiguration) {
  // The menu starts on item 1, so four Downs reach item 5, Quit, and Enter takes it.
  EXPECT_EQ(session.Keys({kDown, kDown, kDown, kDown, kEnter}).Run(), 0);

  const std::string expected = Lines({"[LCD]", "NAME=NONE", "", "[LCDCFG]", "LINE1=B", "LINE2=A",
                                      "LINE3=TNN", "LINE4=TSB", "", "[GAMEPAD]", "NAME=NONE"});
  EXPECT_EQ(File("ZOR.INI"), expected) << session.LastScreen();
  // The backup holds the same text as the new file, although the folder had no earlier ZOR.INI to
  // save.
  EXPECT_EQ(File("ZOR.BAK"), expected);
  // The libraries must not be created when nothing was defined, and no temporary file may be left
  // behind.
  for (const char* name : {"ZORLCD.INI", "ZORLCD.BAK", "ZORGP.INI", "ZORGP.BAK", "ZOR.TMP"}) {
    EXPECT_FALSE(Exists(name)) << name;
  }
}

TEST_F(ZorcfgTest, ChosenLcdWithoutGamepadGivesTheCanonicalFile) {
  Put("ZORLCD.INI", kDisplay1Library);
  // LCD Configuration, the next LCD Display option, leave the form, leave the menu.
  EXPECT_EQ(session.Keys({kEnter, kPgDn, kEsc, kEsc}).Run(), 0);

  // NAME comes first, then the keys of the library section in the library's own order. With no
  // gamepad chosen, that section shrinks to NAME=NONE.
  EXPECT_EQ(File("ZOR.INI"), Lines({"[LCD]",
                                    "NAME=Display1",
                                    "BAUD=9600",
                                    "LENGTH=8",
                                    "PARITY=N",
                                    "STOP=1",
                                    "X=20",
                                    "Y=4",
                                    "STARTX=1",
                                    "STARTY=1",
                                    "CLRSCR=FE58",
                                    "HIDECURSOR=FE54FE4B",
                                    "GOTOXY=FE47",
                                    "XYOFFSET=0",
                                    "CUSTCHAR=FE4E",
                                    "CUSTSTART=0",
                                    "",
                                    "[LCDCFG]",
                                    "LINE1=B",
                                    "LINE2=A",
                                    "LINE3=TNN",
                                    "LINE4=TSB",
                                    "",
                                    "[GAMEPAD]",
                                    "NAME=NONE"}))
      << session.LastScreen();
  EXPECT_EQ(File("ZORLCD.INI"), kDisplay1Library);  // read, never rewritten
  EXPECT_FALSE(Exists("ZORLCD.BAK"));
}

TEST_F(ZorcfgTest, EscAtOnceRewritesAHandEditedFileFromTheLibraries) {
  Put("ZORLCD.INI", kDisplay1Library);
  // Every value that a later check relies on differs from the hand-written one, so START=1024 in
  // the result can come from here and not from START=7.
  Put("ZORGP.INI", Lines({"[GAMEPADS]", "GAMEPAD1=Pad", "[Pad]", "XNONE=100", "XLEFT=0",
                          "XRIGHT=200", "YNONE=100", "YUP=0", "YDOWN=200", "PREVTRACK=1",
                          "NEXTTRACK=2", "STOP=4", "PLAY=8", "PREVDISC=16", "NEXTDISC=32",
                          "PREVDIR=64", "NEXTDIR=128", "SELECT=256", "START=1024"}));
  // Written by hand: blank lines, a comment, a remark after a header, keys out of order, values
  // that the library overrides, a key and a section that ZORCFG does not know.
  Put("zor.ini",
      "; my settings\r\n\r\n\r\n[LCD] ; main display\r\nBAUD=300\r\nNAME=Display1\r\n"
      "X=40\r\nFLOW=1\r\n\r\n[LCDCFG]\r\nLINE2=S\r\nLINE1=XYZ\r\n[GAMEPAD]\r\n"
      "NAME=Pad\r\nSTART=7\r\n\r\n\r\n[OTHER]\r\nKEY=value\r\n");

  // A single Esc on the main menu ends the program without opening a form, and the final write
  // still takes place.
  EXPECT_EQ(session.Keys({kEsc}).Run(), 0);

  // Known keys keep their place and take the library's value (BAUD 300 becomes 9600, X 40 becomes
  // 20). Missing keys follow at the end of their section in library order, while FLOW and [OTHER]
  // survive. LINE1=XYZ is no valid code and becomes N, but LINE2=S stays. Runs of blank lines
  // shrink to one, and one is added before [GAMEPAD], which had none.
  const std::string expected = Lines({"; my settings",
                                      "",
                                      "[LCD] ; main display",
                                      "BAUD=9600",
                                      "NAME=Display1",
                                      "X=20",
                                      "FLOW=1",
                                      "LENGTH=8",
                                      "PARITY=N",
                                      "STOP=1",
                                      "Y=4",
                                      "STARTX=1",
                                      "STARTY=1",
                                      "CLRSCR=FE58",
                                      "HIDECURSOR=FE54FE4B",
                                      "GOTOXY=FE47",
                                      "XYOFFSET=0",
                                      "CUSTCHAR=FE4E",
                                      "CUSTSTART=0",
                                      "",
                                      "[LCDCFG]",
                                      "LINE2=S",
                                      "LINE1=N",
                                      "LINE3=TNN",
                                      "LINE4=TSB",
                                      "",
                                      "[GAMEPAD]",
                                      "NAME=Pad",
                                      "START=1024",
                                      "XNONE=100",
                                      "XLEFT=0",
                                      "XRIGHT=200",
                                      "YNONE=100",
                                      "YUP=0",
                                      "YDOWN=200",
                                      "PREVTRACK=1",
                                      "NEXTTRACK=2",
                                      "STOP=4",
                                      "PLAY=8",
                                      "PREVDISC=16",
                                      "NEXTDISC=32",
                                      "PREVDIR=64",
                                      "NEXTDIR=128",
                                      "SELECT=256",
                                      "",
                                      "[OTHER]",
                                      "KEY=value"});
  EXPECT_EQ(File("ZOR.INI"), expected) << session.LastScreen();
  // The backup matches the rewritten file, not the text that was there before the run.
  EXPECT_EQ(File("ZOR.BAK"), expected);
}

TEST_F(ZorcfgTest, TooLittleMemoryEndsWithTheMessageAndTouchesNoFile) {
  Put("ZORLCD.INI", kDisplay1Library);
  sim::ProgramLayout small;
  // Sixteen bytes short of the two forms together, so the shortage does not depend on their exact
  // sizes.
  small.heapBytes = sizeof(LcdConfigurationForm) + sizeof(GamepadConfigurationForm) - 16;

  // No keys are queued: the program has to end by itself, and with exit code 0 in spite of the
  // message.
  EXPECT_EQ(session.Run(small), 0);

  EXPECT_NE(pc.Console().Transcript().find("Not enough memory\r\n"), std::string::npos)
      << pc.Console().ScreenText();
  // The final write must be skipped too, or a run that failed to start would leave a default
  // configuration behind.
  EXPECT_FALSE(Exists("ZOR.INI"));
  EXPECT_EQ(File("ZORLCD.INI"), kDisplay1Library);
}

// The main menu box: the longest item is 23 wide, five items, centred on column 40 and row 12.
constexpr int kBoxLeft = 29;
// The top border. Items 1 to 5 take rows 11 to 15 and the bottom border takes row 16.
constexpr int kBoxTop = 10;
// Items fill columns 30 to 52, between the left border in column 29 and the right one in column
// 53.
constexpr int kItemColumn = kBoxLeft + 1;
constexpr uint8_t kPlainItem = 0xF0;     // black on white
constexpr uint8_t kSelectedItem = 0x8F;  // white on dark grey
// The high four bits are the background and the low four the text colour, as in the two values
// above: light grey on light blue.
constexpr uint8_t kBackground = 0x97;

// Each text is padded to 23 characters, because the test compares the full width of the item row,
// trailing blanks included.
const char* const kItems[] = {"LCD Configuration      ", "Add/Edit LCD Defs      ",
                              "Gamepad Configuration  ", "Add/Remove Gamepad Defs",
                              "Quit                   "};

// Item `selected` highlighted, the others plain, each on its own row of the box.
void ExpectMenu(const Screen& screen, int selected) {
  // Items count from 1 like `selected`, so item 1 lies on row 11 and its text is kItems[0].
  for (int item = 1; item <= 5; ++item) {
    const int row = kBoxTop + item;
    EXPECT_EQ(screen.Text(kItemColumn, row, 23), kItems[item - 1]) << screen.picture;
    EXPECT_TRUE(
        screen.AttributeRun(kItemColumn, row, 23, item == selected ? kSelectedItem : kPlainItem))
        << "item " << item << "\n"
        << screen.picture;
  }
}

TEST_F(ZorcfgTest, MainMenuShowsTitleAndItemsAndKeepsTheChosenItemHighlighted) {
  // Puts a command line on the screen before the program starts, so that the last check can tell
  // whether the old screen came back.
  pc.Console().Write(sim::ViewOf("C:\\>ZORCFG"));
  session
      .Look([](const Screen& screen) {
        EXPECT_EQ(screen.Text(1, 1, 80),
                  "                       Configuration for ZOR/ZORTSR V3.00                  "
                  "     ")
            << screen.picture;
        EXPECT_TRUE(screen.AttributeRun(1, 1, 80, 0xF0)) << screen.picture;
        // 0xDA and 0xD9 are the upper left and lower right corners of a single-line frame in the
        // PC character set. Together they pin the box to columns 29 to 53 and rows 10 to 16.
        EXPECT_EQ(screen.Char(kBoxLeft, kBoxTop), 0xDA) << screen.picture;
        EXPECT_EQ(screen.Char(kBoxLeft + 24, kBoxTop + 6), 0xD9) << screen.picture;
        EXPECT_EQ(screen.Text(38, kBoxTop, 6), " Menu ") << screen.picture;
        // Twenty columns end well to the left of the box, so every row below the title must show
        // plain background there.
        for (int row = 2; row <= 25; ++row) {
          EXPECT_EQ(screen.Text(1, row, 20), std::string(20, ' ')) << screen.picture;
          EXPECT_TRUE(screen.AttributeRun(1, row, 20, kBackground)) << row << screen.picture;
        }
        ExpectMenu(screen, 1);
      })
      .Keys({kDown, kDown, kEnter, kEsc})  // the gamepad configuration screen, and back
      .Look([](const Screen& screen) { ExpectMenu(screen, 3); })
      .Keys({kUp, kEnter, kEsc})  // the LCD definitions menu, and back
      .Look([](const Screen& screen) { ExpectMenu(screen, 2); })
      .Keys({kEsc});
  // The last Esc leaves from item 2, so the menu can be left without moving to Quit.
  EXPECT_EQ(session.Run(), 0);
  EXPECT_EQ(pc.Console().RowText(1), "C:\\>ZORCFG") << pc.Console().ScreenText();
}

// Port 2 as a resident program that reads the gamepad leaves it: received-data interrupts on,
// DTR, RTS, OUT1 and OUT2 raised, IRQ 3 unmasked, its handler on vector 0Bh.
struct Port2 {
  uint8_t interruptEnable, modemControl, irqMask;
  FarPtr vector;
  // Compares all four members, so one EXPECT_EQ covers the whole state of the port.
  bool operator==(const Port2&) const = default;
};

// 0x2F8 is the base address of the second serial port. Only bit 3 of the interrupt mask is kept,
// as the other bits belong to other devices; 0 there means that IRQ 3 is let through.
Port2 ReadPort2(sim::Machine& pc) {
  return {pc.InPort(0x2F8 + kUartIer), pc.InPort(0x2F8 + kUartMcr),
          uint8_t(pc.InPort(kPicMasterMask) & 0x08), pc.GetVector(0x0B)};
}

// Lets a failed comparison print readable values. The casts to int are needed because a uint8_t
// would be written as a character.
std::ostream& operator<<(std::ostream& out, const Port2& port) {
  return out << "IER " << int(port.interruptEnable) << " MCR " << int(port.modemControl)
             << " IRQ 3 mask " << int(port.irqMask) << " vector " << port.vector.segment << ":"
             << port.vector.offset;
}

TEST_F(ZorcfgTest, LearningGivesPortTwoBackAsAResidentProgramHadIt) {
  pc.OutPort(0x2F8 + kUartMcr, kMcrDtr | kMcrRts | kMcrOut1 | kMcrOut2);
  pc.OutPort(0x2F8 + kUartIer, kIerReceivedData);
  // Clears bit 3 alone and leaves the mask bits of the other interrupts as they were.
  pc.OutPort(kPicMasterMask, uint8_t(pc.InPort(kPicMasterMask) & ~0x08));
  // IRQ 3 arrives on vector 8 + 3 = 0Bh. The address is just a recognisable value to find again
  // afterwards.
  pc.SetVector(0x0B, FarPtr{0x0123, 0x4567});
  // Read back from the machine after the setup, so both sides of the final comparison pass through
  // the same reads.
  const Port2 before = ReadPort2(pc);

  // Add/Remove Gamepad Defs, Add New, a name; Esc leaves learning, the menu, the main menu.
  session.Keys({kDown, kDown, kDown, kEnter, kEnter}).Type("Pad").Keys({kEnter});
  // Proves that the session really reached the learning screen. Without this check a script that
  // went astray could pass, since the port would then never have been touched.
  session.Look([](const Screen& screen) {
    EXPECT_NE(screen.picture.find("Press and release any button: "), std::string::npos)
        << screen.picture;
  });
  EXPECT_EQ(session.Keys({kEsc, kEsc, kEsc}).Run(), 0);

  EXPECT_EQ(ReadPort2(pc), before);
  // Learning was left before any button was recorded, so the typed name alone must not create a
  // library.
  EXPECT_FALSE(Exists("ZORGP.INI"));
}

}  // namespace
