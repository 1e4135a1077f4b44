// The text panels: layout of lyrics and descriptions, drawing, navigation, leaving with the disc
// information, and the mixer view's keys.
#include "zortsr/panels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/keyboard.h"
#include "pc/sim/dos_files.h"
#include "tests/pictures.h"
#include "tests/zortsr/display_path.h"
#include "zortsr/keypad.h"

namespace {

using pictures::LcdRowShows;

// Each string sets what one LCD row shows: B puts the band on row 1 and A the album on row 2. The
// disc information tests rely on this order or pass their own.
const std::string kLines[4] = {"B", "A", "TNN", "N"};
// Track 07 in C:\MUSIC gives this name, so it must stay in step with the track number and
// directory that PanelBench sets. The description's name does not contain the track number.
const char* const kLyricsFile = "C:\\MUSIC\\07.LYR";
const char* const kDescriptionFile = "C:\\MUSIC\\DISC.NFO";
// The marker takes six LCD cells but more than six bytes, because the LCD double renders a glyph
// as a multi-byte character. In an exit row it stands between seven spaces on each side: 7 + 6 + 7
// = 20.
const std::string kExitMarker = "\u24EAExit\u2460";  // glyph 0, the word, glyph 1
const std::string kCursor = "\u2460";

// The panels wired to the display path's modules, with track 07 playing from C:\MUSIC.
class PanelBench {
 public:
  // The panels are built from references into path.host, so path has to exist first. C++
  // initialises members in the order of their declaration, not of this list, so path must also
  // stay declared before panels.
  PanelBench(int width, int height, const std::string (&lines)[4] = kLines)
      : path(width, height, lines),
        panels(path.host->config, path.host->task, path.host->screen, path.host->gamepad,
               path.host->lcd) {
    // With both values preset, a panel finds its file without reading the player's screen. Tests
    // of the directory lookup clear MediaDirectory first.
    screen().TrackNumber.Assign("07");
    screen().MediaDirectory.Assign("C:\\MUSIC");
  }

  PlayerScreen& screen() { return path.host->screen; }
  BackgroundTask& task() { return path.host->task; }
  GamepadDecoder& pad() { return path.host->gamepad; }
  void Put(const std::string& name, const std::string& content) {
    path.pc.Dos().Files().Put(name, content);
  }

  // Lets the last bytes reach the LCD.
  void Settle() { path.Settle(); }
  // Opening loads the text and chooses the view but does not draw it; tests that look at the LCD
  // call Draw afterwards. A file has to be Put before this call, as the text is read here.
  void Open(PanelKind kind) {
    panels.OpenPanel(kind);
    Settle();
  }
  void Draw() {
    panels.DrawPanel();
    Settle();
  }
  // One input phase with a captured key, then the display phase that follows it.
  void Key(uint16_t key) {
    // The key is there for exactly one input phase. Setting it back to 0 keeps a later direct
    // PanelInput, for example one that tests the gamepad, from acting on it again. Draw follows
    // even when the key has just left the panel.
    task().CapturedKey = key;
    panels.PanelInput();
    task().CapturedKey = 0;
    Draw();
  }

  // The laid-out text in rows of the row width, trailing blanks cut, the last row as it stands.
  std::vector<std::string> Rows() const {
    // On a 20-column LCD this is 19, since the first cell of each row is kept for the cursor
    // glyph.
    const size_t width = panels.PanelRowWidth();
    std::vector<std::string> rows;
    const std::string text(panels.PanelText, panels.PanelLength);
    for (size_t at = 0; at < text.size(); at += width) {
      std::string row = text.substr(at, width);
      // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
      // row is erased. That is why an empty line appears as "" in the expected rows.
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> Lcd() const {
    std::vector<std::string> rows;
    // LCD rows count from 1. A rendered row can have more bytes than the LCD has columns, because
    // a glyph takes several bytes; compare whole strings rather than sizes.
    for (int row = 1; row <= path.lcd.Height(); ++row) rows.push_back(path.lcd.RenderRow(row));
    return rows;
  }
  std::vector<uint16_t> KeysInBuffer() {
    // Reading empties the buffer, so each call returns what was typed since the previous one.
    // Several tests depend on this to check one step at a time.
    std::vector<uint16_t> keys;
    while (KeyWaiting()) keys.push_back(ReadKey());
    return keys;
  }

  // Keep this above panels: it is built first and destroyed last, so the references that panels
  // holds stay valid for its whole life.
  test::DisplayPath path;
  Panels panels;
};

// The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
// count. It counts bytes, so text with glyphs in it would be padded too little.
std::string Padded(const std::string& text, int width) {
  return text + std::string(size_t(width) - text.size(), ' ');
}

// ---- Layout ----

struct LayoutCase {
  // This also becomes the test's name, so it must be unique within the list and made of letters,
  // digits and underscores.
  const char* name;
  PanelKind kind;
  std::string file;
  std::vector<std::string> rows;  // rows of 19 cells, trailing blanks cut
  // The length shows what the trimmed rows hide: whether the last row was filled up by a line end.
  // "One", an empty row and "Two" give 19 + 19 + 3 = 41, while "Next line" with a line end after
  // it counts as a full row, giving 38.
  uint16_t length;
};

// GoogleTest finds this function by the argument's type and uses it to describe a failing case;
// otherwise it would print the raw bytes of the structure.
void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name << ": " << (c.kind == PanelKind::kLyrics ? "lyrics" : "description") << " of "
       << c.file.size() << " bytes";
}

// The instantiation gives these tests the suite name Texts/PanelLayout. The plain
// TEST(PanelLayout, ...) cases below therefore form a suite of their own and do not clash with
// this fixture.
class PanelLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PanelLayout, RowsOfNineteenOnATwentyColumnLcd) {
  const LayoutCase& c = GetParam();
  PanelBench bench(20, 4);
  bench.Put(c.kind == PanelKind::kLyrics ? kLyricsFile : kDescriptionFile, c.file);
  bench.Open(c.kind);
  EXPECT_EQ(bench.Rows(), c.rows);
  EXPECT_EQ(bench.panels.PanelLength, c.length);
}

// Each case gives the file's bytes, the rows expected from them and the number of cells used. A
// word that moves leaves blanks behind: "The quick brown" has 15 characters but counts as 19, and
// "foxes jump" adds 10, which makes 29. In the Ctrl-Z case the literal is split after \x1A because
// the letters e and f would otherwise be read as more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, PanelLayout,
    testing::Values(
        // The line feed after a full row is dropped: no empty row follows it.
        LayoutCase{"LineOfExactlyOneRow",
                   PanelKind::kLyrics,
                   "1234567890123456789\r\nNext line\r\n",
                   {"1234567890123456789", "Next line"},
                   38},
        // The dropped line feed lets no word move at the next row start; a space in the row
        // after it ends that, so the word that then runs over moves whole.
        LayoutCase{"WordAfterALineOfExactlyOneRowMovesOnceASpaceCame",
                   PanelKind::kLyrics,
                   "1234567890123456789\r\nabcdefghij klmnopqrstuvw",
                   {"1234567890123456789", "abcdefghij", "klmnopqrstuvw"},
                   51},
        LayoutCase{
            "EmptyFirstLineLeavesAnEmptyRow", PanelKind::kLyrics, "\r\nAfter", {"", "After"}, 24},
        LayoutCase{"EmptyLineLeavesAnEmptyRow",
                   PanelKind::kLyrics,
                   "One\r\n\r\nTwo",
                   {"One", "", "Two"},
                   41},
        LayoutCase{"WordMovedWhole",
                   PanelKind::kLyrics,
                   "The quick brown foxes jump",
                   {"The quick brown", "foxes jump"},
                   29},
        LayoutCase{"WordLongerThanARowIsSplit",
                   PanelKind::kLyrics,
                   "abcdefghijklmnopqrstuvwxyz",
                   {"abcdefghijklmnopqrs", "tuvwxyz"},
                   26},
        LayoutCase{"SpaceAtARowStartIsRemoved",
                   PanelKind::kLyrics,
                   "Somewhere over thee rainbow",
                   {"Somewhere over thee", "rainbow"},
                   26},
        LayoutCase{"CtrlZEndsTheText",
                   PanelKind::kLyrics,
                   "ab\r\ncd\x1A"
                   "ef",
                   {"ab", "cd"},
                   21},
        LayoutCase{"EmptyFile", PanelKind::kLyrics, "", {}, 0},
        // After the first row single line breaks flow together; an empty line stays a break.
        LayoutCase{"DescriptionParagraphFlows",
                   PanelKind::kDescription,
                   "This disc was made in one night\r\nby four friends.\r\n\r\nRecorded live.",
                   {"This disc was made", "in one night by", "four friends.", "", "Recorded live."},
                   90},
        LayoutCase{"DescriptionBreakInTheFirstRowStays",
                   PanelKind::kDescription,
                   "Title\r\nSome text",
                   {"Title", "Some text"},
                   28},
        LayoutCase{"LyricsKeepEveryLine",
                   PanelKind::kLyrics,
                   "This disc was made in one night\r\nby four friends.",
                   {"This disc was made", "in one night", "by four friends."},
                   54}),
    [](const auto& info) { return std::string(info.param.name); });

// Each line takes one row of 19 cells, so 300 lines would need 5700. The text stops at 107 x 19 +
// 15 = 2048 cells, in the middle of a row, which tests the cut inside a line and not just between
// two rows.
TEST(PanelLayout, TextBeyondTheCapacityIsCut) {
  PanelBench bench(20, 4);
  std::string file;
  for (int i = 1; i <= 300; ++i) file += "line " + std::to_string(i) + "\r\n";
  bench.Put(kLyricsFile, file);
  bench.Open(PanelKind::kLyrics);
  EXPECT_EQ(bench.panels.PanelLength, kPanelCapacity);
  const std::vector<std::string> rows = bench.Rows();
  ASSERT_EQ(rows.size(), 108u);  // 107 complete rows and 15 cells
  EXPECT_EQ(rows[106], "line 107");
  // Line 108 fills its row up to the last cell but one; the next character takes the last.
  EXPECT_EQ(rows[107], "line 108      l");
  EXPECT_EQ(bench.panels.PanelRowCount(), 108) << "the incomplete last row counts";
}

// The bytes just before and just after PanelText, where a stray write of the layout would land.
std::string Surroundings(const Panels& panels) {
  // The eight bytes before the text are the end of PanelMessage and the eight after it the start
  // of PanelFileName. This holds only while the three members lie next to each other without a
  // gap, which the random test asserts before it relies on it.
  const char* before = reinterpret_cast<const char*>(&panels.PanelMessage);
  const char* after = reinterpret_cast<const char*>(&panels.PanelFileName);
  return std::string(before + sizeof panels.PanelMessage - 8, 8) + std::string(after, 8);
}

// Fills the unused cells of the message and the file name, the members on either side of
// PanelText, with a mark.
void MarkSurroundings(Panels& panels) {
  // Cells in use are left alone, so both strings keep their values. The mark is a character that
  // none of the random pieces contains, so a stray letter or blank written over it shows up in the
  // comparison.
  BoundedString<kPanelMessageLength>& message = panels.PanelMessage;
  memset(message.cells + message.length, '#', message.kCapacity - message.length);
  BoundedString<kPanelFileNameLength>& name = panels.PanelFileName;
  memset(name.cells + name.length, '#', name.kCapacity - name.length);
}

// Random texts on every width from the narrowest usable one: the layout writes no cell outside
// PanelText, and the panel can be walked to its exit view and drawn there.
TEST(PanelLayout, RandomTextsStayInsideTheText) {
  // The fixed seed gives the same texts in every run, so a failure can be repeated from the width
  // and round in its trace. The numbers are taken straight from the generator with %, because the
  // library's distributions may give different results on different platforms.
  std::mt19937 random(20240611);
  // Words of every length up to longer than a row, single and double line ends.
  const std::vector<std::string> pieces = {"a",
                                           "word",
                                           "mediumword",
                                           "interplanetary",
                                           "misunderstanding",
                                           "averyveryverylongwordindeed",
                                           " ",
                                           "  ",
                                           "\r\n",
                                           "\n",
                                           "\r\n\r\n"};
  // Width 3 leaves rows of two cells, the smallest that a panel uses; width 2 and below are
  // covered by TooNarrowForAPanel.
  for (int width : {3, 4, 5, 9, 16, 20, 40}) {
    for (int round = 0; round < 40; ++round) {
      std::string file;
      // The target runs from 0, an empty file, to 3499 bytes. This is well above the 2048 cells of
      // the text, so some rounds also meet the cut at the end.
      const size_t target = size_t(random() % 3500);
      while (file.size() < target) file += pieces[random() % pieces.size()];
      const PanelKind kind = round % 2 ? PanelKind::kLyrics : PanelKind::kDescription;
      SCOPED_TRACE("width " + std::to_string(width) + ", round " + std::to_string(round));
      PanelBench bench(width, 4);
      bench.path.host->uart.UartSetup(1, 115200, 0, 8, 1);  // the LCD double takes any speed
      bench.Put(kind == PanelKind::kLyrics ? kLyricsFile : kDescriptionFile, file);
      Panels& panels = bench.panels;
      // If a member were added between these, Surroundings would watch the wrong bytes and miss an
      // overrun. These two checks make such a change fail at once.
      ASSERT_EQ(reinterpret_cast<const char*>(&panels.PanelMessage) + sizeof panels.PanelMessage,
                panels.PanelText);
      ASSERT_EQ(reinterpret_cast<const char*>(&panels.PanelFileName),
                panels.PanelText + kPanelCapacity);
      bench.Open(kind);
      MarkSurroundings(panels);
      const std::string around = Surroundings(panels);
      // Opening has already laid the text out once, but before the marks were in place. Loading
      // the same file again repeats the layout while the neighbouring bytes are being watched.
      panels.PanelLength = 0;
      panels.LoadPanelText(kind == PanelKind::kDescription);
      EXPECT_EQ(Surroundings(panels), around);
      EXPECT_LE(panels.PanelLength, kPanelCapacity);

      bench.task().CapturedKey = kKeypadPlus;
      // The captured key stays set, so each call counts as another press of Down. The limit makes
      // a walk that does not arrive fail the next check instead of running forever.
      for (int step = 0; step < 300 && !panels.PanelExitShown; ++step) panels.PanelInput();
      EXPECT_EQ(panels.PanelExitShown, 1);
      bench.Draw();
    }
  }
}

// ---- Missing files and the exit view ----

TEST(PanelDrawing, MissingLyricsOnTwentyByFour) {
  // The message has 31 cells: a full row of 19, then three blanks and "Available" in a second row
  // of 12. That is less text than the LCD has rows, so the panel opens in the exit view, with the
  // exit marker on the last row.
  PanelBench bench(20, 4);
  bench.Open(PanelKind::kLyrics);
  EXPECT_EQ(bench.panels.PanelLength, 31);
  EXPECT_EQ(bench.panels.PanelExitShown, 1) << "one complete row opens in the exit view";
  bench.Draw();
  EXPECT_EQ(bench.Lcd(),
            (std::vector<std::string>{"  Lyrics Not        ", "    Available       ",
                                      Padded("", 20), "       " + kExitMarker + "       "}))
      << bench.path.lcd.Render();
  EXPECT_EQ(bench.panels.PanelRedraw, 0);
}

// The message's second row is incomplete; it counts, so the word Available can be reached.
TEST(PanelDrawing, MissingLyricsOnTwentyByTwo) {
  // The same two-row message fills a two-row LCD, so the panel opens scrolling with the cursor on
  // row 1. The first Down moves the cursor to row 2; the second goes to the exit view, which keeps
  // the last text row above the marker.
  PanelBench bench(20, 2);
  bench.Open(PanelKind::kLyrics);
  bench.Draw();
  EXPECT_EQ(bench.Lcd(), (std::vector<std::string>{"① Lyrics Not        ", "    Available       "}))
      << bench.path.lcd.Render();
  bench.Key(kKeypad2);
  bench.Key(kKeypad2);
  EXPECT_EQ(bench.Lcd(),
            (std::vector<std::string>{"    Available       ", "       " + kExitMarker + "       "}))
      << bench.path.lcd.Render();
}

// An LCD row without its first cell, which holds a space or the cursor glyph.
std::string WithoutMarkerCell(const std::string& row) {
  // A space is one byte but the cursor glyph is several, so the cut depends on which of the two
  // stands there. What remains is the 19 text cells. The row must not be empty.
  return row.substr(row[0] == ' ' ? 1 : std::string("①").size());
}

// Scrolling down from the top to the exit view brings every text row onto the LCD, the last,
// incomplete row included.
TEST(PanelDrawing, EveryCharacterCanBeScrolledIntoView) {
  const struct {
    const char* name;
    PanelKind kind;
    std::string file;
    const char* last;  // the text of the last row
  } cases[] = {
      {"lyrics whose last line has no line end", PanelKind::kLyrics,
       "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nthe last words", "the last words"},
      {"a description that flows into an incomplete row", PanelKind::kDescription,
       "A disc recorded\r\nin one long night by four friends who had never played together "
       "before that evening and never did again",
       "never did again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PanelBench bench(20, 4);
    bench.Put(c.kind == PanelKind::kLyrics ? kLyricsFile : kDescriptionFile, c.file);
    bench.Open(c.kind);
    bench.Draw();
    const std::vector<std::string> rows = bench.Rows();
    // This guards the case itself: if the layout no longer ended in this incomplete row, the
    // search below would pass without testing what it is meant to test.
    ASSERT_EQ(rows.back(), c.last);
    std::set<std::string> shown;
    // The rows are collected before each press. The limit of 20 ends the loop if the exit view
    // does not come.
    for (int press = 0; press < 20 && !bench.panels.PanelExitShown; ++press) {
      for (const std::string& row : bench.Lcd()) shown.insert(WithoutMarkerCell(row));
      bench.Key(kKeypad2);
    }
    // The loop stops as soon as the exit view is shown, before recording it, so that last picture
    // is added here.
    for (const std::string& row : bench.Lcd()) shown.insert(WithoutMarkerCell(row));
    for (const std::string& row : rows) {
      // Rows() has cut the trailing blanks while the LCD rows still have them, so the text is
      // padded back to 19 cells before it is looked up.
      EXPECT_TRUE(shown.count(Padded(row, 19)) == 1) << "never shown: " << row;
    }
  }
}

struct MessageCase {
  int width;
  PanelKind kind;
  const char* message;
};

// No file is put on the disk, so each opening falls back to the message. The message goes into
// PanelText unchanged; the blanks inside it do the layout. On 20 columns "Description Not" and
// four blanks make 19 cells, so "Available" starts the second row. On 40 columns one row holds it
// all.
TEST(PanelDrawing, MessageByWidthAndKind) {
  const MessageCase cases[] = {
      {16, PanelKind::kLyrics, "Lyr. Not Avail."},
      {16, PanelKind::kDescription, "Desc. Not Avail."},
      {20, PanelKind::kLyrics, " Lyrics Not           Available"},
      {20, PanelKind::kDescription, "Description Not    Available"},
      {40, PanelKind::kLyrics, " Lyrics Not Available"},
      {40, PanelKind::kDescription, " Description Not Available"},
  };
  for (const MessageCase& c : cases) {
    PanelBench bench(c.width, 2);
    bench.Open(c.kind);
    EXPECT_TRUE(bench.panels.PanelMessage.Equals(c.message)) << c.width;
    EXPECT_EQ(std::string(bench.panels.PanelText, bench.panels.PanelLength), c.message);
    EXPECT_EQ(bench.task().DisplayMode,
              c.kind == PanelKind::kLyrics ? kLyricsPanel : kDescriptionPanel);
  }
}

// Without a directory from the player the file is looked for in the root.
TEST(PanelDrawing, DirectoryComesFromThePlayerScreen) {
  // The directory is cut out of the path that the player shows and stored in MediaDirectory. The
  // track number is still the 07 set by the bench; it is not taken from the path.
  PanelBench bench(20, 4);
  bench.screen().MediaDirectory.Clear();
  bench.path.player.SetPath("C:\\ROCK\\07.MP3");
  bench.path.player.Show();
  bench.Put("C:\\ROCK\\07.LYR", "Found\r\n");
  bench.Open(PanelKind::kLyrics);
  EXPECT_TRUE(bench.screen().MediaDirectory.Equals("C:\\ROCK"));
  EXPECT_EQ(bench.Rows(), std::vector<std::string>{"Found"});
}

TEST(PanelDrawing, FileInTheRootWithoutADirectory) {
  PanelBench bench(20, 4);
  bench.screen().MediaDirectory.Clear();
  bench.Put("C:\\07.LYR", "Root\r\n");
  bench.Open(PanelKind::kLyrics);
  EXPECT_EQ(bench.Rows(), std::vector<std::string>{"Root"});
}

// ---- Navigation ----

std::string Numbered(int count) {
  // The table has seven names, so count must not exceed 7. Each line ends with a line end and is
  // shorter than 19 cells, so n lines give n full rows on a 20-column LCD.
  static const char* const names[] = {"one", "two", "three", "four", "five", "six", "seven"};
  std::string file;
  for (int i = 0; i < count; ++i) file += std::string("Line ") + names[i] + "\r\n";
  return file;
}

TEST(PanelNavigation, ExactlyAsManyRowsAsTheLcdOpensScrollingThenExits) {
  PanelBench bench(20, 4);
  bench.Put(kLyricsFile, Numbered(4));
  bench.Open(PanelKind::kLyrics);
  ASSERT_EQ(bench.panels.PanelExitShown, 0);
  bench.Draw();
  EXPECT_EQ(bench.Lcd(),
            (std::vector<std::string>{kCursor + "Line one           ", " Line two           ",
                                      " Line three         ", " Line four          "}));
  // Down moves the cursor within the LCD first: three presses take it from row 1 to row 4 while
  // the text stays where it is.
  for (int i = 0; i < 3; ++i) bench.Key(kKeypad6);
  EXPECT_EQ(bench.panels.PanelCursorRow, 4);
  EXPECT_TRUE(LcdRowShows(bench.path.lcd, 1, " Line one           "));
  EXPECT_TRUE(LcdRowShows(bench.path.lcd, 4, kCursor + "Line four          "));

  bench.Key(kKeypadPlus);  // Down on the last row of the last line: the exit view
  EXPECT_EQ(bench.panels.PanelExitShown, 1);
  EXPECT_EQ(bench.Lcd(),
            (std::vector<std::string>{" Line two           ", " Line three         ",
                                      " Line four          ", "       " + kExitMarker + "       "}))
      << bench.path.lcd.Render();

  bench.Key(kKeypad8);  // Up: back to scrolling, the cursor on the last row
  EXPECT_EQ(bench.panels.PanelExitShown, 0);
  EXPECT_EQ(bench.Lcd(),
            (std::vector<std::string>{" Line one           ", " Line two           ",
                                      " Line three         ", kCursor + "Line four          "}));
}

TEST(PanelNavigation, LongerTextScrollsBothWays) {
  PanelBench bench(20, 4);
  bench.Put(kLyricsFile, Numbered(6));
  bench.Open(PanelKind::kLyrics);
  bench.Draw();
  for (int i = 0; i < 4; ++i) bench.Key(kKeypad2);
  EXPECT_EQ(bench.panels.PanelBottomLine, 5);
  EXPECT_EQ(bench.Lcd(),
            (std::vector<std::string>{" Line two           ", " Line three         ",
                                      " Line four          ", kCursor + "Line five          "}));
  for (int i = 0; i < 2; ++i) bench.Key(kKeypad2);  // to line 6, then the exit view
  EXPECT_EQ(bench.panels.PanelExitShown, 1);
  EXPECT_TRUE(LcdRowShows(bench.path.lcd, 1, " Line four          "));
  EXPECT_TRUE(LcdRowShows(bench.path.lcd, 3, " Line six           "));

  bench.Key(kKeypad4);  // back to scrolling on line 6
  for (int i = 0; i < 4; ++i) bench.Key(kKeypadMinus);
  EXPECT_EQ(bench.panels.PanelCursorLine, 2);
  EXPECT_EQ(bench.Lcd(),
            (std::vector<std::string>{kCursor + "Line two           ", " Line three         ",
                                      " Line four          ", " Line five          "}));
}

TEST(PanelNavigation, GamepadUpAndDownActOncePerPress) {
  PanelBench bench(20, 4);
  bench.Put(kLyricsFile, Numbered(6));
  bench.Open(PanelKind::kLyrics);
  // The first number says that the input is active, the second that it was so before: {1, 0} is a
  // new press, {1, 1} a held one and {0, 0} released. The held Down must not move the cursor, so
  // it stands on row 2 and not 3.
  bench.pad().TaskInput(GamepadInput::kDown) = {1, 0};
  bench.panels.PanelInput();
  bench.pad().TaskInput(GamepadInput::kDown) = {1, 1};
  bench.panels.PanelInput();
  EXPECT_EQ(bench.panels.PanelCursorRow, 2);
  bench.pad().TaskInput(GamepadInput::kDown) = {0, 0};
  bench.pad().TaskInput(GamepadInput::kUp) = {1, 0};
  bench.panels.PanelInput();
  EXPECT_EQ(bench.panels.PanelCursorRow, 1);
}

TEST(PanelNavigation, LeftAndRightKeepTypingInTheScrollingView) {
  PanelBench bench(20, 4);
  bench.Put(kLyricsFile, Numbered(6));
  bench.Open(PanelKind::kLyrics);
  // Unlike Up and Down, a held Left acts in every input phase, so two phases type its key twice.
  // The input is released before the next step, or the phase inside Key would type it a third
  // time.
  bench.pad().TaskInput(GamepadInput::kLeft) = {1, 1};  // held
  bench.panels.PanelInput();
  bench.panels.PanelInput();
  bench.pad().TaskInput(GamepadInput::kLeft) = {0, 0};
  bench.Key(kKeypad3);
  EXPECT_EQ(bench.KeysInBuffer(), (std::vector<uint16_t>{0x7300, 0x7300, 0x4DE0}));

  for (int i = 0; i < 6; ++i) bench.Key(kKeypad2);
  ASSERT_EQ(bench.panels.PanelExitShown, 1);
  bench.Key(kKeypad1);
  EXPECT_TRUE(bench.KeysInBuffer().empty()) << "the exit view types nothing";
}

// ---- Leaving ----

void ExpectBackInTheNormalView(PanelBench& bench) {
  // Leaving empties the stored texts so that the next display phase sees a difference and draws
  // them again on the cleared LCD. The caller must have settled the bench, and the LCD must be 20
  // columns wide.
  EXPECT_EQ(bench.task().DisplayMode, kNormalView);
  EXPECT_TRUE(bench.screen().TrackNumber.Empty());
  EXPECT_TRUE(bench.screen().TrackTitle.Empty());
  EXPECT_TRUE(bench.screen().PlayTime.Empty());
  EXPECT_TRUE(bench.screen().BitRateText.Empty());
  for (const std::string& row : bench.Lcd()) EXPECT_EQ(row, Padded("", 20));
}

TEST(PanelLeaving, PlayOrStopLeavesTheScrollingView) {
  for (GamepadInput input : {GamepadInput::kPlay, GamepadInput::kStop}) {
    PanelBench bench(20, 4);
    bench.Put(kLyricsFile, Numbered(6));
    bench.screen().TrackTitle.Assign("Title");
    bench.screen().PlayTime.Assign("01:00");
    bench.screen().BitRateText.Assign("128Kb");
    bench.Open(PanelKind::kLyrics);
    bench.Draw();
    bench.pad().TaskInput(input) = {1, 1};  // active is enough
    // The count covers characters shown and not commands. It must stay the same here: the
    // scrolling view has no exit marker to write over, so leaving it just clears the LCD.
    const uint64_t before = bench.path.lcd.CharactersReceived();
    bench.panels.PanelInput();
    bench.Settle();
    EXPECT_EQ(bench.path.lcd.CharactersReceived(), before);
    ExpectBackInTheNormalView(bench);
  }
}

TEST(PanelLeaving, EnterOnTheExitViewWritesThePlainExitFirst) {
  PanelBench bench(20, 4);
  bench.Open(PanelKind::kLyrics);  // missing: the exit view
  bench.Draw();
  const uint64_t before = bench.path.lcd.CharactersReceived();
  // " Exit " is 1 + 4 + 1 = 6 characters, with spaces in place of the two glyphs. Key also runs a
  // display phase after leaving, so the exact count shows as well that the closed panel draws
  // nothing more.
  bench.Key(kKeypadEnter);
  EXPECT_EQ(bench.path.lcd.CharactersReceived() - before, 6u) << "\" Exit \" before the clear";
  EXPECT_EQ(bench.panels.PanelExitShown, 0);
  ExpectBackInTheNormalView(bench);
}

TEST(PanelLeaving, AnalyserIsSwitchedOffOnOpeningAndOnAgainOnLeaving) {
  PanelBench bench(20, 4);
  // A level above zero counts as a running analyser, so opening types its key once. Reading the
  // buffer after each step separates the key typed on opening from the one typed on leaving.
  bench.screen().SpectrumLevels[0] = 3;
  bench.Open(PanelKind::kDescription);
  EXPECT_EQ(bench.KeysInBuffer(), std::vector<uint16_t>{0x1E61});
  bench.path.player.PutText(2, 3, "1");
  bench.Key(kKeypad5);
  EXPECT_EQ(bench.task().DisplayMode, kNormalView);
  EXPECT_EQ(bench.KeysInBuffer(), std::vector<uint16_t>{0x1E61});

  // With the level at zero and a 0 on the player's screen, neither opening nor leaving may type
  // the key. The buffer is read once at the end and covers both.
  bench.screen().SpectrumLevels[0] = 0;
  bench.path.player.PutText(2, 3, "0");
  bench.Open(PanelKind::kDescription);
  bench.Key(kKeypad5);
  EXPECT_TRUE(bench.KeysInBuffer().empty());
}

TEST(PanelLeaving, WithoutAnLcdNothingIsSentAndTheExitViewLeavesAtOnce) {
  PanelBench bench(20, 4);
  bench.path.host->config.LcdConfigured = 0;
  bench.Open(PanelKind::kLyrics);
  bench.Draw();
  EXPECT_EQ(bench.panels.PanelRedraw, 1) << "not drawn, so still to draw";
  // No key is captured here: without an LCD nobody could see the exit view or answer it, so a
  // single input phase is enough to leave.
  bench.panels.PanelInput();
  bench.Settle();
  EXPECT_EQ(bench.task().DisplayMode, kNormalView);
  EXPECT_EQ(bench.path.BytesSinceStart(), 0u);
}

// ---- Files that fail and LCDs too narrow for a panel ----

TEST(PanelFailures, ReadFailingPartWayShowsWhatWasRead) {
  std::string file;
  for (int i = 0; i < 60; ++i) file += "word ";
  PanelBench whole(20, 4);
  whole.Put(kLyricsFile, file.substr(0, 128));  // what the first read of the reader returns
  whole.Open(PanelKind::kLyrics);

  PanelBench failing(20, 4);
  failing.Put(kLyricsFile, file);
  // One read is let through and the next one fails. The 300-byte file then has to give the same
  // rows as a file of just its first 128 bytes, the panel opened above for comparison.
  failing.path.pc.Dos().Files().FailNext(sim::FileOp::kRead, 1);
  failing.Open(PanelKind::kLyrics);
  EXPECT_TRUE(failing.path.pc.Running());
  EXPECT_EQ(failing.Rows(), whole.Rows());
  EXPECT_GT(failing.panels.PanelLength, 0);
}

TEST(PanelFailures, FileThatDoesNotOpenShowsAnEmptyPanel) {
  PanelBench bench(20, 4);
  bench.Put(kLyricsFile, "Text\r\n");
  bench.path.pc.Dos().Files().FailNext(sim::FileOp::kOpen);  // the existence test then opens it
  // The file exists, so the message about missing lyrics, 31 cells long, is not used. The text
  // stays empty, and with no rows to scroll the panel starts in the exit view.
  bench.Open(PanelKind::kLyrics);
  EXPECT_EQ(bench.panels.PanelLength, 0);
  EXPECT_EQ(bench.panels.PanelExitShown, 1);
  bench.Key(kKeypadEnter);
  EXPECT_EQ(bench.task().DisplayMode, kNormalView);
}

// Rows of one cell or none: the panel shows nothing (the LCD stays as the opening cleared it)
// and is left in the usual way.
TEST(PanelFailures, TooNarrowForAPanel) {
  for (uint8_t width : {2, 1, 0}) {
    PanelBench bench(20, 4);
    // The width is changed after the bench is built, so the LCD double still has 20 columns and
    // would show anything that was sent by mistake.
    bench.path.host->config.lcd.LcdWidth = width;
    bench.Put(kLyricsFile, Numbered(6));
    bench.Open(PanelKind::kLyrics);
    const uint64_t before = bench.path.lcd.BytesReceived();
    bench.Draw();
    bench.Key(kKeypad2);
    EXPECT_EQ(bench.path.lcd.BytesReceived(), before) << int(width);
    EXPECT_EQ(bench.panels.PanelLength, 0);
    bench.Key(kKeypadEnter);
    EXPECT_EQ(bench.task().DisplayMode, kNormalView);
  }
}

// ---- The mixer view ----

struct MixerCase {
  // Each row pairs a gamepad input with the key that does the same; either of them types the third
  // value for the player.
  GamepadInput input;
  uint16_t key;
  uint16_t typed;
};

// Each row goes through three phases: a new press types, holding it types nothing, and the key
// alone types the same again. One bench serves all rows, so the input and the captured key are
// both reset before the next row starts.
TEST(MixerInput, EveryRowByNewPressOrKeyAndNotWhileHeld) {
  const MixerCase cases[] = {
      {GamepadInput::kUp, 0x4E2B, 0x342E},        {GamepadInput::kDown, 0x4A2D, 0x332C},
      {GamepadInput::kLeft, 0x4F31, 0x1A5B},      {GamepadInput::kRight, 0x5133, 0x1B5D},
      {GamepadInput::kPrevDir, 0xE02F, 0x273A},   {GamepadInput::kNextDir, 0x372A, 0x2822},
      {GamepadInput::kPrevDisc, 0x4737, 0x1A7B},  {GamepadInput::kNextDisc, 0x4939, 0x1B7D},
      {GamepadInput::kPrevTrack, 0x4B34, 0x333C}, {GamepadInput::kNextTrack, 0x4D36, 0x343E},
      {GamepadInput::kPlay, 0x5032, 0x273B},      {GamepadInput::kStop, 0x4838, 0x2827},
  };
  PanelBench bench(20, 4);
  bench.panels.EnterMixerView();
  for (const MixerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << int(c.input));
    bench.pad().TaskInput(c.input) = {1, 0};
    bench.panels.MixerInput();
    EXPECT_EQ(bench.KeysInBuffer(), std::vector<uint16_t>{c.typed}) << "new press";
    bench.pad().TaskInput(c.input) = {1, 1};
    bench.panels.MixerInput();
    EXPECT_TRUE(bench.KeysInBuffer().empty()) << "held";
    bench.pad().TaskInput(c.input) = {0, 0};
    bench.task().CapturedKey = c.key;
    bench.panels.MixerInput();
    bench.task().CapturedKey = 0;
    EXPECT_EQ(bench.KeysInBuffer(), std::vector<uint16_t>{c.typed}) << "key";
    EXPECT_EQ(bench.task().DisplayMode, kMixerView);
  }
}

TEST(MixerInput, SelectOrEnterLeaves) {
  for (bool byKey : {false, true}) {
    PanelBench bench(20, 4);
    // The text and its previous value are equal, as after a finished drawing. Leaving has to empty
    // the text, or the next phase would find no change and leave the band line blank.
    bench.screen().BandText.Assign("Band");
    bench.screen().PreviousBandText.Assign("Band");
    bench.panels.EnterMixerView();
    if (byKey) {
      bench.task().CapturedKey = kKeypadEnter;
    } else {
      bench.pad().TaskInput(GamepadInput::kSelect) = {1, 0};
    }
    bench.panels.MixerInput();
    bench.Settle();
    ExpectBackInTheNormalView(bench);
    EXPECT_TRUE(bench.screen().BandText.Empty()) << "the band line is drawn again";
    EXPECT_TRUE(bench.KeysInBuffer().empty());
  }
}

TEST(MixerInput, EnteringClearsTheLcdAndTheMixerTexts) {
  PanelBench bench(20, 4);
  // The text sent first and the values put into the mixer texts make the clearing visible. The
  // mixer texts must be emptied along with the LCD so that they are drawn again.
  bench.path.host->lcd.LcdSendText(View("Something"));
  for (MixerText& text : bench.screen().MixerTexts) text.Assign("100");
  bench.panels.EnterMixerView();
  bench.Settle();
  EXPECT_EQ(bench.task().DisplayMode, kMixerView);
  for (const MixerText& text : bench.screen().MixerTexts) EXPECT_TRUE(text.Empty());
  EXPECT_TRUE(LcdRowShows(bench.path.lcd, 1, Padded("", 20)));
}

// ---- Disc information ----

TEST(DiscInformation, WrittenOnTheBandAndAlbumLinesAtOnce) {
  // Album on row 1 and band on row 3, the reverse of the file's order, shows that each text
  // follows the line settings and not its place in the file.
  const std::string lines[4] = {"A", "TNN", "B", "N"};
  PanelBench bench(20, 4, lines);
  bench.screen().MediaDirectory.Clear();
  bench.path.player.SetPath("C:\\MUSIC\\ROCK\\01.MP3");
  bench.path.player.Show();
  bench.Put("C:\\MUSIC\\ROCK\\discinfo.txt",
            "Some Band\r\nAn Album With A Name Longer Than Forty Characters In All\r\nmore\r\n");
  bench.panels.EnterMixerView();
  bench.task().CapturedKey = kKeypadEnter;
  // No display phase runs after this, so the lines on the LCD come from leaving the view itself.
  // The LCD shows 20 characters of the album, its cells hold the first 40, and the file's third
  // line is ignored.
  bench.panels.MixerInput();
  bench.Settle();
  EXPECT_EQ(bench.Lcd(), (std::vector<std::string>{"An Album With A Name", Padded("", 20),
                                                   Padded("Some Band", 20), Padded("", 20)}))
      << bench.path.lcd.Render();
  const PlayerScreen& s = bench.screen();
  EXPECT_TRUE(s.BandText.Empty());
  EXPECT_TRUE(s.AlbumText.Empty());
  EXPECT_EQ(std::string(s.BandText.cells, 40), Padded("Some Band", 40)) << "the cells stay";
  EXPECT_EQ(std::string(s.AlbumText.cells, 40), "An Album With A Name Longer Than Forty C");
}

TEST(DiscInformation, MissingSecondLineGivesABlankAlbum) {
  PanelBench bench(16, 2);
  // The LCD is filled first, so the blank album row shows that spaces were really written over the
  // old text and that a missing line is not simply skipped.
  bench.path.host->lcd.LcdSendText(View("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));
  bench.Put("C:\\MUSIC\\DISCINFO.TXT", "Only a band");
  bench.panels.DiscInformation();
  bench.Settle();
  EXPECT_EQ(bench.Lcd(), (std::vector<std::string>{Padded("Only a band", 16), Padded("", 16)}));
}

TEST(DiscInformation, NothingHappensWithoutTheFile) {
  PanelBench bench(20, 4);
  bench.panels.DiscInformation();
  bench.Settle();
  EXPECT_EQ(bench.path.BytesSinceStart(), 0u);
  EXPECT_TRUE(bench.screen().BandText.Empty());
}

TEST(DiscInformation, KnownAlbumOnlyRedrawsTheLines) {
  PanelBench bench(20, 4);
  bench.Put("C:\\MUSIC\\DISCINFO.TXT", "Band\r\nAlbum\r\n");
  // An album already known from the player takes priority over the file. The names differ from
  // those in the file, so reading it would show.
  bench.screen().AlbumText.Assign("Player's album");
  bench.screen().PreviousAlbumText.Assign("Player's album");
  bench.panels.DiscInformation();
  bench.Settle();
  EXPECT_EQ(bench.path.BytesSinceStart(), 0u) << "the file is not read";
  EXPECT_TRUE(bench.screen().AlbumText.Empty()) << "emptied, so that the next phase draws it";
}

// Leaving a view clears the LCD; the next display phase must bring the band and album back even
// though the player still shows the same ones.
TEST(DiscInformation, SameBandAndAlbumComeBackAfterLeavingAView) {
  PanelBench bench(20, 4);
  dev::PlayerScreenDouble& player = bench.path.player;
  player.SetTrack("Band Name", "Title", "Album Name");
  player.SetPath("C:\\MUSIC\\01.MP3");
  player.Show();
  bench.path.Tick();
  bench.path.Tick();
  ASSERT_EQ(bench.path.lcd.RenderRow(1), "Band Name           ");
  bench.panels.EnterMixerView();
  bench.task().CapturedKey = kKeypadEnter;
  bench.panels.MixerInput();
  bench.Settle();
  ASSERT_EQ(bench.path.lcd.RenderRow(1), "                    ") << "left: the LCD is clear";
  // The player's screen has not changed since the first drawing. A single display phase can bring
  // the lines back only because leaving emptied the stored texts.
  bench.path.Tick();
  EXPECT_EQ(bench.path.lcd.RenderRow(1), "Band Name           ") << bench.path.lcd.Render();
  EXPECT_EQ(bench.path.lcd.RenderRow(2), "Album Name          ") << bench.path.lcd.Render();
}

TEST(DiscInformation, FileThatDoesNotOpenGivesBlankLines) {
  PanelBench bench(20, 4);
  bench.path.host->lcd.LcdSendText(View("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));
  bench.Put("C:\\MUSIC\\DISCINFO.TXT", "Band\r\nAlbum\r\n");
  // One open is let through and the next one fails, so the file is found but cannot be read. Both
  // lines are then written blank, whereas a file that does not exist leaves the LCD untouched.
  bench.path.pc.Dos().Files().FailNext(sim::FileOp::kOpen, 1);
  bench.panels.DiscInformation();
  bench.Settle();
  EXPECT_TRUE(bench.path.pc.Running());
  EXPECT_TRUE(LcdRowShows(bench.path.lcd, 1, Padded("", 20)));
  EXPECT_TRUE(LcdRowShows(bench.path.lcd, 2, Padded("", 20)));
}

}  // namespace
