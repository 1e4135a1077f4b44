// Scripted sessions of the LCD definitions editor: adding, editing and deleting library entries.
#include "zorcfg/lcd_defs.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/zorcfg/session.h"
#include "zorcfg/zorcfg.h"

namespace {

using namespace zorcfg_test;

// Drives the editor's menu, name entry, name list, definition form and question boxes by key
// scripts, then compares ZORLCD.INI with the text expected. Steps are lined up first and played by
// Run(), so files must be in place before it and results are read after it. Tests that expect no
// write also check that no library, or no ZORLCD.BAK, has appeared.
class LcdDefsTest : public SessionTest {};

// ---- Where things stand on the screen ----

// The settings form: field n's label at column 5 and value at column 29 of row n + 5; the help
// box is 23 wide and 11 high from column 54, row 6.
int FieldRow(int field) {
  // Fields count from 1, so "Bits per second" is on row 6 and "Custom Char Start", field 13, on
  // row 18.
  return field + 5;
}
constexpr int kLabelColumn = 5;
constexpr int kValueColumn = 29;
constexpr int kValueWidth = 20;

std::string ValueAt(const Screen& screen, int field) {
  std::string value = screen.Text(kValueColumn, FieldRow(field), kValueWidth);
  // A blank field gives an empty string, since npos + 1 wraps to 0.
  return value.substr(0, value.find_last_not_of(' ') + 1);
}
std::string HelpOn(const Screen& screen) {
  return screen.Words(54, 6, 23, 11);
}

// A notice or question box at (x, 8) to column 52: its text from column x + 2, row 10, down
// to the blank row above the buttons.
std::string DialogText(const Screen& screen, int x) {
  // Leaves out the frame and margins: 21 columns for a box at x = 28, 19 for one at x = 30.
  const int width = 52 - x - 3;
  // Counts rows up to the first blank one, so a message with a blank row inside would be cut short
  // there.
  int rows = 0;
  while (screen.Text(x + 2, 10 + rows, width) != std::string(width, ' ')) ++rows;
  return screen.Words(x + 2, 10, width, rows);
}
// The double-line corner in the PC character set. Finding it at (x, 8) proves that the box starts
// exactly where DialogText() was told to look.
constexpr uint8_t kDoubleTopLeft = 0xC9;

// The editor's menu: "Add New", "Edit", "Delete" from row 12 at column 38.
constexpr int kEditorItemColumn = 38;
// "Edit" is therefore on row 13 and "Delete" on row 14.
constexpr int kEditorFirstRow = 12;

// ---- Key sequences ----

// From the main menu into the LCD definitions menu, where "Edit" is highlighted.
const std::initializer_list<uint16_t> kOpenEditor = {kDown, kEnter};
// Out of the editor and out of the program.
const std::initializer_list<uint16_t> kLeave = {kEsc, kEsc};

// Written as one line with single spaces, because the rows of the box are joined before the
// comparison.
const char kLimitNotice[] =
    "Limit of 20 LCD definitions has been reached. Delete some unused entries and try again.";
const char kUniqueNotice[] =
    "Names for LCD character displays need to be unique. Please try again.";

// A library section with the keys given, listed under the names given, in that order.
std::string Library(const std::vector<std::string>& names,
                    const std::vector<std::string>& keys = {"BAUD=1200"}) {
  // Library({"A"}) gives [LCDS], LCD1=A, a blank line, [A] and BAUD=1200. The list numbers start
  // at 1 without gaps, and a blank line stands before each definition.
  std::string text = "[LCDS]\r\n";
  for (size_t i = 0; i < names.size(); ++i) {
    text += "LCD" + std::to_string(i + 1) + "=" + names[i] + "\r\n";
  }
  for (const std::string& name : names) {
    text += "\r\n[" + name + "]\r\n";
    for (const std::string& key : keys) text += key + "\r\n";
  }
  return text;
}

TEST_F(LcdDefsTest, AddShowsTheDefinitionFormWithItsLabelsValuesAndHelp) {
  struct FieldText {
    const char* label;
    const char* value;
    const char* help;
  };
  // In field order, as entry n - 1 is compared with field n. The values are those of a new
  // definition nobody has touched.
  const FieldText fields[kLcdDefinitionFields] = {
      {"Bits per second", "9600", "Data rate in bits per second"},
      {"Data Bits", "8", "Data bits"},
      {"Parity", "None", "Parity"},
      {"Stop Bits", "1", "Stop Bits"},
      {"LCD Dimensions", "20x4", "Number of columns by number of rows"},
      {"Start Column", "1", "Some LCDs start at column 0, instead of column 1."},
      {"Start Row", "1", "Some LCDs start at row 0, instead of row 1."},
      {"Clear Screen", "", "Command to clear the LCD display, in hex. (Example: FE58)"},
      {"Hide Cursor", "",
       "Command(s) for hiding the cursor on the LCD display, in hex. (Example: FE54FE4B)"},
      {"GotoXY", "", "Command for setting the cursor position, in hex. (Example: FE47)"},
      {"GotoXY Offset", "00",
       "Used for LCDs that use a one-byte position for the GotoXY command. If the offset is 00, "
       "the normal GotoXY command is used. Otherwise the GotoXY command is followed by "
       "(row*lcdwidth) + column+GotoXYOffset."},
      {"Custom Char", "", "Command used for defining custom characters, in hex. (Example: FE4E)"},
      {"Custom Char Start", "00",
       "ASCII code, in hex, for the first custom character (Example: 00)"}};

  session.Keys(kOpenEditor).Keys({kUp, kEnter}).Type("Display1").Keys({kEnter});
  session.Look([&](const Screen& screen) {
    for (int field = 1; field <= kLcdDefinitionFields; ++field) {
      const FieldText& expected = fields[field - 1];
      const std::string label = expected.label;
      // Reads one cell more than the label, so a longer label on the screen fails too.
      EXPECT_EQ(screen.Text(kLabelColumn, FieldRow(field), int(label.size()) + 1), label + " ")
          << screen.picture;
      EXPECT_EQ(ValueAt(screen, field), expected.value) << field << "\n" << screen.picture;
    }
  });
  for (int field = 1; field <= kLcdDefinitionFields; ++field) {
    // The form opens on field 1, so its help is checked before the first kDown.
    if (field > 1) session.Keys({kDown});
    // The check runs during Run(), when the loop is long over, so field is captured by value. The
    // fields array is still alive then and can be captured by reference.
    session.Look([&, field](const Screen& screen) {
      EXPECT_EQ(HelpOn(screen), fields[field - 1].help) << screen.picture;
    });
  }
  // Leaving the form asks, and "No" stores nothing.
  session.Keys({kEsc}).Look([](const Screen& screen) {
    EXPECT_EQ(DialogText(screen, 28), "Save new LCD entry?") << screen.picture;
    EXPECT_EQ(screen.Char(28, 8), kDoubleTopLeft) << screen.picture;
  });
  // "Yes" is highlighted first, and kRight moves to "No".
  session.Keys({kRight, kEnter}).Keys(kLeave);
  session.Run();

  EXPECT_FALSE(Exists("ZORLCD.INI")) << session.LastScreen();
}

TEST_F(LcdDefsTest, AddStoresTheListEntryAndTheValuesAsTyped) {
  session.Keys(kOpenEditor).Keys({kUp, kEnter}).Type("Display1").Keys({kEnter});
  session.Keys({kPgDn});                                            // 19200 bits per second
  // Seven steps lead from field 1 to field 8.
  session.Keys({kDown, kDown, kDown, kDown, kDown, kDown, kDown});  // Clear Screen
  session.Type("fe5");                                              // an odd number of digits
  // Three more steps lead to field 11, where the two backspaces clear the "00" before the new
  // digits go in.
  session.Keys({kDown, kDown, kDown, kBackspace, kBackspace}).Type("80");  // GotoXY Offset
  session.Keys({kEsc, kEnter}).Keys(kLeave);
  session.Run();

  // The form's terms are translated for the file: 20x4 is split into X and Y, None becomes N, and
  // the hex offset 80 is stored as decimal 128. Typed hex digits become capitals, the odd count is
  // kept, and empty commands are still written as keys.
  EXPECT_EQ(File("ZORLCD.INI"),
            Lines({"[LCDS]", "LCD1=Display1", "", "[Display1]", "BAUD=19200", "LENGTH=8",
                   "PARITY=N", "STOP=1", "X=20", "Y=4", "STARTX=1", "STARTY=1", "CLRSCR=FE5",
                   "HIDECURSOR=", "GOTOXY=", "XYOFFSET=128", "CUSTCHAR=", "CUSTSTART=0"}))
      << session.LastScreen();
}

TEST_F(LcdDefsTest, TheTwentiethAddFillsTheLibraryAndADeleteMakesRoomAgain) {
  std::vector<std::string> names;
  // One below the limit of 20, so the next addition is the last one accepted.
  for (int i = 1; i <= 19; ++i) names.push_back("Lcd" + std::to_string(i));
  Put("ZORLCD.INI", Library(names));

  session.Keys(kOpenEditor).Keys({kUp, kEnter}).Type("Twenty").Keys({kEnter, kEsc, kEnter});
  // The notice comes at once, before any name is asked for.
  session.Keys({kEnter}).Look([](const Screen& screen) {  // "Add New" is still highlighted
    EXPECT_EQ(DialogText(screen, 30), kLimitNotice) << screen.picture;
    EXPECT_EQ(screen.Char(30, 8), kDoubleTopLeft) << screen.picture;
  });
  session.Keys({kEnter});                                // "Back"
  // After "Back" the highlight is on "Add New", two steps above "Delete". The three kEnter open
  // the name list, pick Lcd1 and confirm.
  session.Keys({kDown, kDown, kEnter, kEnter, kEnter});  // delete the first one
  // The menu returns on "Delete" after a deletion, so two steps up reach "Add New" again.
  session.Keys({kUp, kUp, kEnter}).Type("Again").Keys({kEnter, kEsc, kEnter});
  session.Keys(kLeave);
  session.Run();

  // All names but Lcd1 move up by one: LCD1=Lcd2 to LCD18=Lcd19, then LCD19=Twenty and
  // LCD20=Again.
  std::vector<std::string> remaining(names.begin() + 1, names.end());
  remaining.push_back("Twenty");
  remaining.push_back("Again");
  std::string list = "[LCDS]\r\n";
  for (size_t i = 0; i < remaining.size(); ++i) {
    list += "LCD" + std::to_string(i + 1) + "=" + remaining[i] + "\r\n";
  }
  list += "\r\n";  // the blank line before the section added last
  const std::string library = File("ZORLCD.INI");
  // A deletion moves the list behind the remaining definitions, so it no longer starts the file
  // and has to be searched for.
  const size_t start = library.find("[LCDS]");
  ASSERT_NE(start, std::string::npos) << library;
  EXPECT_EQ(library.substr(start, list.size()), list) << library;
  EXPECT_EQ(library.find("[Lcd1]"), std::string::npos) << library;
  // The rate 9600 comes from the form's defaults, while the prepared definitions have 1200.
  EXPECT_NE(library.find("[Twenty]\r\nBAUD=9600"), std::string::npos) << library;
  EXPECT_NE(library.find("[Again]\r\nBAUD=9600"), std::string::npos) << library;
}

TEST_F(LcdDefsTest, NamesTakenInAnyLetterCaseAndReservedWordsAreRefused) {
  const std::string library = Library({"LCD ONE"});
  Put("ZORLCD.INI", library);

  session.Keys(kOpenEditor).Keys({kUp});
  // LCDS would collide with the section that holds the list, and NONE is what zor.ini stores as
  // the name when no LCD is chosen.
  for (const char* name :
       {"lcd one", "Lcd One", "lcds", "LCDS", "Nill", "NILL", "NONE Display", "NONE"}) {
    session.Keys({kEnter}).Type(name).Keys({kEnter});
    // The name is captured by value because the check runs after the loop has moved on.
    session.Look([name](const Screen& screen) {
      EXPECT_EQ(DialogText(screen, 30), kUniqueNotice) << name << "\n" << screen.picture;
      EXPECT_EQ(screen.Char(30, 8), kDoubleTopLeft) << screen.picture;
    });
    session.Keys({kEnter});  // "Back", and the menu comes back on "Add New"
  }
  session.Keys(kLeave);
  session.Run();

  EXPECT_EQ(File("ZORLCD.INI"), library);
  // A rewritten library leaves its former text in ZORLCD.BAK, so its absence shows that nothing
  // was written.
  EXPECT_FALSE(Exists("ZORLCD.BAK"));
}

TEST_F(LcdDefsTest, AnEmptyNameOrEscAddsNothing) {
  // The second kEnter confirms the empty name and leads back to the menu, still on "Add New",
  // where the next line starts again.
  session.Keys(kOpenEditor).Keys({kUp, kEnter, kEnter});  // Enter on an empty name
  session.Keys({kEnter}).Type("Gone").Keys({kEsc});       // Esc after typing a name
  session.Look([](const Screen& screen) {                 // back in the menu, no form shown
    EXPECT_EQ(screen.Text(kEditorItemColumn, kEditorFirstRow, 7), "Add New") << screen.picture;
  });
  session.Keys(kLeave);
  session.Run();

  EXPECT_FALSE(Exists("ZORLCD.INI")) << session.LastScreen();
}

TEST_F(LcdDefsTest, EditOrDeleteOfAnEmptyLibraryShowsANotice) {
  session.Keys(kOpenEditor).Keys({kEnter}).Look([](const Screen& screen) {
    EXPECT_EQ(DialogText(screen, 28), "There are no existing LCDs to edit.") << screen.picture;
    EXPECT_EQ(screen.Char(28, 8), kDoubleTopLeft) << screen.picture;
  });
  // The first kEnter closes the notice, and kDown moves from "Edit" to "Delete".
  session.Keys({kEnter, kDown, kEnter}).Look([](const Screen& screen) {
    EXPECT_EQ(DialogText(screen, 28), "There are no LCDs to delete.") << screen.picture;
    EXPECT_EQ(screen.Char(28, 8), kDoubleTopLeft) << screen.picture;
  });
  session.Keys({kEnter}).Keys(kLeave);
  session.Run();

  EXPECT_FALSE(Exists("ZORLCD.INI"));
}

TEST_F(LcdDefsTest, EditShowsFileValuesInTheFormsTermsAndSavesThemBack) {
  // A hand-edited definition: a rate and a size outside the choices, an empty clear command, no
  // hide-cursor command, an offset of 10.
  Put("ZORLCD.INI", Library({"Odd"}, {"BAUD=14400", "LENGTH=7", "PARITY=E", "STOP=2", "X=16", "Y=4",
                                      "STARTX=0", "STARTY=0", "CLRSCR=", "GOTOXY=fe47",
                                      "XYOFFSET=10", "CUSTCHAR=FE4E", "CUSTSTART=300"}));

  session.Keys(kOpenEditor).Keys({kEnter, kEnter}).Look([](const Screen& screen) {
    // An unlisted rate shows as 9600 and an unlisted size as 40x2. The empty CLRSCR stays empty,
    // but the absent HIDECURSOR gets a default command. Decimal 10 shows as 0A, and 300, which is
    // hex 12C, keeps just its low byte 2C.
    const char* const expected[kLcdDefinitionFields] = {
        "9600", "7", "Even", "2", "40x2", "0", "0", "", "FE54FE4B", "fe47", "0A", "FE4E", "2C"};
    for (int field = 1; field <= kLcdDefinitionFields; ++field) {
      EXPECT_EQ(ValueAt(screen, field), expected[field - 1]) << field << "\n" << screen.picture;
    }
  });
  // Only there and back: still a change, so the question comes.
  session.Keys({kPgDn, kPgUp, kEsc}).Look([](const Screen& screen) {
    EXPECT_EQ(DialogText(screen, 28), "Save Changes?") << screen.picture;
  });
  session.Keys({kEnter}).Keys(kLeave);
  session.Run();

  // Saving stores what the form showed, so 300 becomes 44, which is hex 2C. Keys already present
  // keep their places, the added HIDECURSOR comes last, and fe47, which nobody retyped, keeps its
  // small letters.
  EXPECT_EQ(File("ZORLCD.INI"),
            Lines({"[LCDS]", "LCD1=Odd", "", "[Odd]", "BAUD=9600", "LENGTH=7", "PARITY=E", "STOP=2",
                   "X=40", "Y=2", "STARTX=0", "STARTY=0", "CLRSCR=", "GOTOXY=fe47", "XYOFFSET=10",
                   "CUSTCHAR=FE4E", "CUSTSTART=44", "HIDECURSOR=FE54FE4B"}))
      << session.LastScreen();
}

TEST_F(LcdDefsTest, EditWithoutChangeOrAnsweredNoLeavesTheFile) {
  const std::string library = Library({"First", "Second"});
  Put("ZORLCD.INI", library);

  // Opens the second definition and leaves it at once. The keys it lacks do not count as a change.
  session.Keys(kOpenEditor).Keys({kEnter, kDown, kEnter, kEsc});  // no change: no question
  session.Look([](const Screen& screen) {
    EXPECT_EQ(screen.Text(kEditorItemColumn, kEditorFirstRow + 1, 4), "Edit") << screen.picture;
    // White on dark grey marks the highlighted menu item, so the form has closed and the editor's
    // menu is active again.
    EXPECT_TRUE(screen.AttributeRun(kEditorItemColumn, kEditorFirstRow + 1, 4, 0x8F))
        << screen.picture;
  });
  // One changed rate is enough to bring up the question.
  session.Keys({kEnter, kEnter, kPgDn, kEsc}).Look([](const Screen& screen) {
    EXPECT_EQ(DialogText(screen, 28), "Save Changes?") << screen.picture;
  });
  session.Keys({kRight, kEnter});  // answered "No"
  session.Keys({kEnter, kEsc});    // the name menu left with Esc
  session.Keys(kLeave);
  session.Run();

  EXPECT_EQ(File("ZORLCD.INI"), library) << session.LastScreen();
  EXPECT_FALSE(Exists("ZORLCD.BAK"));
}

TEST_F(LcdDefsTest, DeleteRenumbersTheListAndWritesItAtTheEnd) {
  struct Case {
    std::vector<std::string> names;
    // Position in the name list, counted from 1.
    int chosen;
    const char* removed;
    // The kept sections move to the top, and the renumbered list is written last. Without B, C
    // changes from LCD3 to LCD2. Deleting the sole definition leaves no text at all.
    std::string library;  // as it is after the deletion
  };
  const Case cases[] = {
      {{"A", "B", "C"},
       1,
       "[A]",
       Lines({"[B]", "BAUD=1200", "", "[C]", "BAUD=1200", "", "[LCDS]", "LCD1=B", "LCD2=C"})},
      {{"A", "B", "C"},
       2,
       "[B]",
       Lines({"[A]", "BAUD=1200", "", "[C]", "BAUD=1200", "", "[LCDS]", "LCD1=A", "LCD2=C"})},
      {{"A"}, 1, "[A]", ""},
  };
  for (const Case& c : cases) {
    // Each case gets a simulated PC of its own, so no library or backup carries over from the case
    // before.
    sim::Machine machine;
    Session run(machine);
    machine.Dos().Files().Put("ZORLCD.INI", Library(c.names));
    run.Keys(kOpenEditor).Keys({kDown, kEnter});
    // The list opens on its first name, so position 2 takes one kDown.
    for (int i = 1; i < c.chosen; ++i) run.Keys({kDown});
    run.Keys({kEnter}).Look([](const Screen& screen) {
      EXPECT_EQ(DialogText(screen, 28), "Are you sure?") << screen.picture;
    });
    run.Keys({kEnter}).Keys(kLeave);
    run.Run();

    std::string library;
    machine.Dos().Files().Get("ZORLCD.INI", library);
    EXPECT_EQ(library, c.library) << c.removed << "\n" << run.LastScreen();
    std::string backup;
    machine.Dos().Files().Get("ZORLCD.BAK", backup);
    // The backup holds the library exactly as it was before the deletion.
    EXPECT_EQ(backup, Library(c.names)) << c.removed;
  }
}

TEST_F(LcdDefsTest, AnyAnswerButYesKeepsTheDefinition) {
  const std::string library = Library({"A", "B"});
  Put("ZORLCD.INI", library);
  // "No" must lead back to the editor's menu with "Delete" highlighted. If it led to the name
  // list, the two kEnter that follow would choose a definition and confirm its deletion.
  session.Keys(kOpenEditor).Keys({kDown, kEnter, kEnter, kRight, kEnter});  // "No"
  session.Keys({kEnter, kEnter, kEsc});                                     // Esc at the question
  session.Keys({kEnter, kEsc});                                             // Esc in the name menu
  session.Keys(kLeave);
  session.Run();

  EXPECT_EQ(File("ZORLCD.INI"), library) << session.LastScreen();
}

}  // namespace
