// Scripted sessions of the LCD configuration screen and of what it writes into zor.ini.
#include "zorcfg/lcd_config.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/zorcfg/session.h"
#include "zorcfg/zorcfg.h"

namespace {

using namespace zorcfg_test;

// Plays key scripts on a simulated PC and checks the form on the screen as well as the exact text
// of zor.ini after the program has ended. Put() lays down the input files, Keys(), Type() and
// Look() line up steps in order, Run() plays them, and File() reads the result afterwards. The key
// counts depend on where each menu's highlight stands, so a new or moved menu item breaks the
// scripts.
class LcdConfigTest : public SessionTest {};

// The settings form: field n's value at column 29 of row n + 5, the help box from column 54,
// row 6, 23 wide and 11 high.
constexpr int kValueColumn = 29;
// Fields count from 1: the LCD type is on row 6, Line1 to Line4 on rows 7 to 10.
int FieldRow(int field) {
  return field + 5;
}
std::string ValueAt(const Screen& screen, int field) {
  std::string value = screen.Text(kValueColumn, FieldRow(field), 20);
  // For an all-blank value find_last_not_of() gives npos, and npos + 1 wraps to 0, so the result
  // is an empty string.
  return value.substr(0, value.find_last_not_of(' ') + 1);
}
std::string HelpOn(const Screen& screen) {
  return screen.Words(54, 6, 23, 11);
}
void ExpectValues(const Screen& screen, const std::vector<std::string>& values) {
  // Checks just the leading fields that are listed, so a test may pass three values for the five
  // fields.
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(ValueAt(screen, int(i + 1)), values[i]) << "field " << i + 1 << "\n"
                                                      << screen.picture;
  }
}

// In a text attribute the high digit is the background and the low one the foreground. The dimmed
// value marks a field with nothing else to choose.
constexpr uint8_t kCurrentDimmed = 0x47;  // light grey on red
constexpr uint8_t kDimmed = 0x87;         // light grey on dark grey
constexpr uint8_t kCurrent = 0x4F;        // white on red

// From the main menu, where "LCD Configuration" is highlighted at the start.
const std::initializer_list<uint16_t> kOpenConfiguration = {kEnter};
// Out of a form and out of the program.
const std::initializer_list<uint16_t> kLeave = {kEsc, kEsc};

std::string Definition(const std::string& name, const std::string& baud) {
  // Files are compared as whole text, so the order of the keys here matters.
  return Lines({"[" + name + "]", "BAUD=" + baud, "LENGTH=8", "PARITY=N", "STOP=1", "X=20", "Y=4",
                "STARTX=1", "STARTY=1", "CLRSCR=FE58", "HIDECURSOR=FE54FE4B", "GOTOXY=FE47",
                "XYOFFSET=0", "CUSTCHAR=FE4E", "CUSTSTART=0"});
}
// [LCD] of zor.ini for a definition as Definition() writes it.
std::string ActiveLcd(const std::string& name, const std::string& baud) {
  return Lines({"[LCD]", "NAME=" + name, "BAUD=" + baud, "LENGTH=8", "PARITY=N", "STOP=1", "X=20",
                "Y=4", "STARTX=1", "STARTY=1", "CLRSCR=FE58", "HIDECURSOR=FE54FE4B", "GOTOXY=FE47",
                "XYOFFSET=0", "CUSTCHAR=FE4E", "CUSTSTART=0"});
}
const std::string kNoLcd = Lines({"[LCD]", "NAME=NONE"});
// The empty first string is the blank line between two sections. B, A, TNN and TSB are the codes
// for Band, Album, Track Number & Name and Time & SA & Bitrate.
const std::string kDefaultLines =
    Lines({"", "[LCDCFG]", "LINE1=B", "LINE2=A", "LINE3=TNN", "LINE4=TSB"});
// Ends each complete zor.ini expected below, although no script opens a gamepad form.
const std::string kNoGamepad = Lines({"", "[GAMEPAD]", "NAME=NONE"});

// The two rates differ, so BAUD in zor.ini tells which definition was copied.
const std::string kTwoDefinitions = Lines({"[LCDS]", "LCD1=A", "LCD2=B", ""}) +
                                    Definition("A", "1200") + "\r\n" + Definition("B", "2400");

TEST_F(LcdConfigTest, AnEmptyLibraryOffersOnlyDisabledAndRemovesTheLcdKeys) {
  // No library file exists, so "Gone" cannot be found and its leftover keys must disappear. DOS
  // file names ignore letter case: zor.ini here is ZOR.INI below.
  Put("zor.ini", Lines({"[LCD]", "NAME=Gone", "BAUD=300", "FLOW=1", "X=40", "[LCDCFG]", "LINE1=B",
                        "LINE2=A", "LINE3=TNN", "LINE4=TSB"}));
  session.Keys(kOpenConfiguration).Look([](const Screen& screen) {
    ExpectValues(screen,
                 {"Disabled", "Band", "Album", "Track Number & Name", "Time & SA & Bitrate"});
    EXPECT_EQ(screen.Text(5, FieldRow(1), 12), "LCD Display ") << screen.picture;
    EXPECT_TRUE(screen.AttributeRun(kValueColumn, FieldRow(1), 8, kCurrentDimmed))
        << screen.picture;
    EXPECT_EQ(HelpOn(screen), "LCD Type") << screen.picture;
  });
  // With a single choice kPgDn changes nothing. kDown then moves to Line1, and the LCD type loses
  // its red background.
  session.Keys({kPgDn, kDown}).Look([](const Screen& screen) {
    EXPECT_EQ(ValueAt(screen, 1), "Disabled") << screen.picture;
    EXPECT_TRUE(screen.AttributeRun(kValueColumn, FieldRow(1), 8, kDimmed)) << screen.picture;
    EXPECT_EQ(screen.Text(5, FieldRow(2), 6), "Line1 ") << screen.picture;
    EXPECT_EQ(HelpOn(screen), "Data to be displayed on LCD, Line1") << screen.picture;
  });
  session.Keys(kLeave);
  session.Run();

  EXPECT_EQ(File("ZOR.INI"), kNoLcd + kDefaultLines + kNoGamepad) << session.LastScreen();
}

TEST_F(LcdConfigTest, ANameSpeltOtherwiseThanInTheLibraryIsDisabled) {
  Put("ZORLCD.INI", Lines({"[LCDS]", "LCD1=Display1"}) + Definition("Display1", "9600"));
  Put("zor.ini", ActiveLcd("DISPLAY1", "9600"));
  session.Keys(kOpenConfiguration).Look([](const Screen& screen) {
    EXPECT_EQ(ValueAt(screen, 1), "Disabled") << screen.picture;
    // Bright rather than dimmed, because Display1 is still there to be chosen.
    EXPECT_TRUE(screen.AttributeRun(kValueColumn, FieldRow(1), 8, kCurrent)) << screen.picture;
  });
  session.Keys(kLeave);
  session.Run();

  EXPECT_EQ(File("ZOR.INI"), kNoLcd + kDefaultLines + kNoGamepad) << session.LastScreen();
}

TEST_F(LcdConfigTest, ChoosingDisabledRemovesTheDefinitionAndFlow) {
  Put("ZORLCD.INI", Lines({"[LCDS]", "LCD1=Display1"}) + Definition("Display1", "9600"));
  // FLOW is not among the keys of a definition, yet it has to go too. The missing [LCDCFG] is
  // filled with the default lines.
  Put("zor.ini", Lines({"[LCD]", "NAME=Display1", "FLOW=1"}));
  session.Keys(kOpenConfiguration).Keys({kPgUp}).Keys(kLeave);
  session.Run();

  EXPECT_EQ(File("ZOR.INI"), kNoLcd + kDefaultLines + kNoGamepad) << session.LastScreen();
}

TEST_F(LcdConfigTest, LineCodesOutsideTheTableAreBlankAndTheChoicesAreWritten) {
  // LINE1 and LINE4 hold unknown codes, "s" being unknown because case counts, and show Blank.
  // LINE3 is absent and gets its default instead.
  Put("zor.ini", Lines({"[LCDCFG]", "LINE1=XYZ", "LINE2=A", "LINE4=s"}));
  session.Keys(kOpenConfiguration).Look([](const Screen& screen) {
    ExpectValues(screen, {"Disabled", "Blank", "Album", "Track Number & Name", "Blank"});
  });
  session.Keys({kDown, kDown, kPgDn, kPgDn, kPgDn}).Look([](const Screen& screen) {
    EXPECT_EQ(ValueAt(screen, 3), "Spectrum Analyzer") << screen.picture;
  });
  session.Keys(kLeave);
  session.Run();

  // Existing keys keep their places, the missing LINE3 is added behind LINE4, and the new [LCD]
  // section follows. Blank is stored as N.
  EXPECT_EQ(File("ZOR.INI"), Lines({"[LCDCFG]", "LINE1=N", "LINE2=S", "LINE4=N", "LINE3=TNN", "",
                                    "[LCD]", "NAME=NONE"}) +
                                 kNoGamepad)
      << session.LastScreen();
}

TEST_F(LcdConfigTest, ADeletionBringsBackTheChoicesStoredInZorIni) {
  Put("ZORLCD.INI", kTwoDefinitions);
  Put("zor.ini", ActiveLcd("B", "2400") + kDefaultLines);
  session.Keys(kOpenConfiguration).Look([](const Screen& screen) {
    ExpectValues(screen, {"B", "Band", "Album"});
  });
  session.Keys({kPgUp, kDown, kDown, kPgDn, kPgDn, kPgDn, kEsc});  // A, and Line2 changed
  // Enters the definitions menu, steps from "Edit" to "Delete", picks the first name and confirms.
  session.Keys({kDown, kEnter, kDown, kEnter, kEnter, kEnter});    // delete A
  session.Keys({kEsc, kUp, kEnter}).Look([](const Screen& screen) {
    ExpectValues(screen, {"B", "Band", "Album"});
  });
  // The first kPgUp reaches Disabled and the second stays there, as the choices do not wrap round.
  session.Keys({kPgUp, kPgUp}).Look([](const Screen& screen) {  // only Disabled before B
    EXPECT_EQ(ValueAt(screen, 1), "Disabled") << screen.picture;
  });
  // One step down must land on B. Were A still offered, A would be written to zor.ini.
  session.Keys({kPgDn}).Keys(kLeave);
  session.Run();

  EXPECT_EQ(File("ZOR.INI"), ActiveLcd("B", "2400") + kDefaultLines + kNoGamepad)
      << session.LastScreen();
}

TEST_F(LcdConfigTest, ADefinitionAddedInThisRunIsOfferedFromTheNextRun) {
  session.Keys({kDown, kEnter, kUp, kEnter}).Type("New").Keys({kEnter, kEsc, kEnter, kEsc});
  // The form still has only Disabled to offer, so kPgDn has no effect.
  session.Keys({kUp, kEnter, kPgDn}).Look([](const Screen& screen) {
    EXPECT_EQ(ValueAt(screen, 1), "Disabled") << screen.picture;
  });
  session.Keys(kLeave);
  session.Run();
  EXPECT_EQ(File("ZOR.INI"), kNoLcd + kDefaultLines + kNoGamepad) << session.LastScreen();

  // A second session on the same simulated PC finds the library the first one saved.
  Session next(pc);
  next.Keys(kOpenConfiguration).Keys({kPgDn}).Look([](const Screen& screen) {
    EXPECT_EQ(ValueAt(screen, 1), "New") << screen.picture;
  });
  next.Keys(kLeave);
  next.Run();
  EXPECT_NE(File("ZOR.INI").find("[LCD]\r\nNAME=New\r\nBAUD=9600\r\n"), std::string::npos)
      << next.LastScreen();
}

TEST_F(LcdConfigTest, AnEditSavedDuringTheRunReachesZorIni) {
  Put("ZORLCD.INI", kTwoDefinitions);
  Put("zor.ini", ActiveLcd("B", "300") + kDefaultLines);  // a hand edit, overwritten
  // Edit B: 2400 becomes 9600, saved.
  session.Keys({kDown, kEnter, kEnter, kDown, kEnter, kPgDn, kEsc, kEnter}).Keys(kLeave);
  session.Run();

  // The configuration form was never opened, yet [LCD] follows the library's B: neither the 300
  // from zor.ini nor the earlier 2400 survives.
  EXPECT_EQ(File("ZOR.INI"), ActiveLcd("B", "9600") + kDefaultLines + kNoGamepad)
      << session.LastScreen();
}

}  // namespace
