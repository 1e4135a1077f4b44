// Tests of the text-mode toolkit on the simulated PC: what the screen shows, cell by cell.
#include "zorcfg/ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/bounded_string.h"
#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "tests/keys.h"
#include "tests/zorcfg/screen_cells.h"

namespace {

// Runs single toolkit calls inside a program begun on a simulated PC and compares the captured
// screen, cell by cell, with what a user should see. A test begins the program, may paint a known
// background, then calls the toolkit directly on the program object. Dialogs block until a key
// closes them, so a test either queues its keys beforehand or schedules actions that take a
// capture and type keys while the dialog waits. Checks on those captures run after the dialog has
// returned. In the fixture tests the machine and the pointer to the program are shared, and the
// program has to be started before the toolkit is used.
struct Host {
  TextUi ui;
  void Main() {}
};

using namespace keys;  // kEsc, kEnter and the other keys

using Cells = zorcfg_test::ScreenCells;

Cells Capture(sim::Machine& pc) {
  return zorcfg_test::CaptureScreen(pc);
}

// The text window, cursor and attribute that the toolkit must give back.
struct WindowState {
  // The four edges are screen coordinates, while column and row count from the window's top left
  // corner.
  uint8_t left, top, right, bottom, column, row, attribute;
  bool operator==(const WindowState&) const = default;
};

// Covers what comparing two captures leaves out: equality of Cells looks at characters and
// attributes alone, so tests of restoring compare this state as well.
WindowState CurrentWindow(sim::Machine& pc) {
  WindowState state{};
  pc.Console().GetWindow(state.left, state.top, state.right, state.bottom);
  state.column = pc.Console().WhereX();
  state.row = pc.Console().WhereY();
  state.attribute = pc.Console().Attribute();
  return state;
}

// GoogleTest builds a new fixture for each test, so no screen, key or heap state carries over.
// Start has to come before Ui and FillPattern, because host is null until then.
class UiTest : public ::testing::Test {
 protected:
  // The adapter is set before the program begins, so the program finds it in place from the
  // outset.
  void Start(sim::VideoAdapter adapter = sim::VideoAdapter::kVga) {
    pc.Bios().SetAdapter(adapter);
    host = &pc.Begin<Host>("");
  }
  void TearDown() override {
    // A test that has not called Start, or has already ended its program, leaves nothing to end
    // here.
    if (pc.Running()) pc.End();
  }
  TextUi& Ui() { return host->ui; }

  // Fills the screen with a pattern, so that a cell the toolkit should not touch shows it did.
  void FillPattern() {
    for (uint16_t cell = 0; cell < 2000; ++cell) {
      // The letters repeat every 26 cells and a row has 80, so each row starts two letters further
      // on: row 1 with 'a', row 2 with 'c' (80 % 26 = 2). A scroll by one row therefore changes
      // the cells too, not just a stray write.
      const uint8_t c = uint8_t('a' + cell % 26);
      // A cell is two bytes in video memory, the character first and then the attribute. Cell 80,
      // the first of row 2, lies at offset 160 and gets 'c' with attribute 0x07 + 80 % 3 = 0x09.
      PcPokeWord(Ui().VideoSegment(), uint16_t(cell * 2), MakeWord(uint8_t(0x07 + cell % 3), c));
    }
  }
  void Type(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) pc.Keyboard().Type(key);
  }
  // Runs `action` at `delay` after now, while the program waits in a dialog.
  void After(sim::Nanos delay, std::function<void()> action) {
    // The delay counts from the moment of this call, so a nested After counts from when the outer
    // action runs. Actions that capture a test's locals by reference must have run before the test
    // leaves their scope, which holds as long as the dialog is still waiting for the key they
    // type.
    pc.ScheduleAfter(delay, std::move(action));
  }
  // Right after the next timer tick, so that a pressed button stays visible for a whole tick.
  sim::Nanos SoonAfterNextTick() {
    // TickTime gives a point in time, and subtracting Now turns it into the delay After expects.
    // Ticks of a PC are about 55 ms apart, so a key typed 1 ms after one and a capture 10 ms later
    // both fall well before the next.
    return pc.Bios().TickTime(pc.Bios().Ticks() + 1) + sim::kMillisecond - pc.Now();
  }

  sim::Machine pc;
  // Points at the object Begin returned; the fixture does not delete it.
  Host* host = nullptr;
};

// ---- Adapters and blinking ----

TEST(UiAdapterTest, AdapterTestsFollowTheEquipmentWordAndTheVideoBios) {
  struct Case {
    sim::VideoAdapter adapter;
    bool colour, ega;
    uint16_t segment;
  };
  // CGA is the case that separates the two queries: it has colour but is not EGA or better. The
  // monochrome adapter alone has its text memory at 0xB000.
  const Case cases[] = {
      {sim::VideoAdapter::kVga, true, true, 0xB800},
      {sim::VideoAdapter::kCga, true, false, 0xB800},
      {sim::VideoAdapter::kMda, false, false, 0xB000},
  };
  for (const Case& c : cases) {
    sim::Machine machine;
    machine.Bios().SetAdapter(c.adapter);
    Host& h = machine.Begin<Host>("");
    EXPECT_EQ(h.ui.HasColorAdapter(), c.colour) << int(c.adapter);
    EXPECT_EQ(h.ui.HasEgaOrBetter(), c.ega) << int(c.adapter);
    EXPECT_EQ(h.ui.VideoSegment(), c.segment) << int(c.adapter);
    machine.End();
  }
}

TEST(UiAdapterTest, SetBlinkUsesTheVideoBiosOnVgaAndTheModeControlPortOtherwise) {
  struct Case {
    sim::VideoAdapter adapter;
    uint8_t mode;
    uint8_t on;
    int portWrites;
    uint8_t modeControl;  // when written
  };
  // In the mode control value, bit 5 is blinking, bit 3 video on, bit 2 black and white and bit 0
  // 80 columns. Mode 3 without blinking is 0x08 + 0x01 = 0x09, and blinking adds 0x20 for 0x29.
  // Mode 0 has 40 columns in black and white: 0x20 + 0x08 + 0x04 = 0x2C. Mode 4 is graphics, where
  // no write is expected.
  const Case cases[] = {
      {sim::VideoAdapter::kVga, 3, 0, 0, 0},    {sim::VideoAdapter::kVga, 3, 1, 0, 0},
      {sim::VideoAdapter::kCga, 3, 0, 1, 0x09}, {sim::VideoAdapter::kCga, 3, 1, 1, 0x29},
      {sim::VideoAdapter::kCga, 0, 1, 1, 0x2C}, {sim::VideoAdapter::kCga, 2, 0, 1, 0x0D},
      {sim::VideoAdapter::kCga, 4, 0, 0, 0},    {sim::VideoAdapter::kMda, 7, 0, 1, 0x09},
      {sim::VideoAdapter::kMda, 7, 1, 1, 0x29},
  };
  for (const Case& c : cases) {
    sim::Machine machine;
    machine.Bios().SetAdapter(c.adapter);
    // Just modes 0, 2 and 4 are set explicitly; the cases for 3 and 7 rely on the mode that comes
    // with the adapter.
    if (c.mode != 3 && c.mode != 7) machine.Bios().SetTextMode(c.mode);
    Host& h = machine.Begin<Host>("");
    const std::string what = "adapter " + std::to_string(int(c.adapter)) + " mode " +
                             std::to_string(c.mode) + " on " + std::to_string(c.on);
    // Start from the opposite setting so that the call has something to change.
    h.ui.SetBlink(!c.on);
    // Counted after the opposite setting was made, so that the difference holds the writes of the
    // second call alone.
    const uint8_t writesBefore = machine.Bios().ModeControlWrites();
    h.ui.SetBlink(c.on);
    EXPECT_EQ(machine.Bios().ModeControlWrites() - writesBefore, c.portWrites) << what;
    if (c.portWrites > 0) {
      EXPECT_EQ(machine.Bios().LastModeControl(), c.modeControl) << what;
    }
    // The graphics case is left out here, as its check is that the port stays untouched.
    if (c.mode <= 3 || c.mode == 7) {
      EXPECT_EQ(machine.Bios().BlinkEnabled(), c.on != 0) << what;
    }
    machine.End();
  }
}

// ---- Cells and windows ----

TEST_F(UiTest, PutTextAtWritesRelativeToTheWindowWithoutMovingTheCursor) {
  Start();
  PcSetWindow(10, 5, 30, 12);
  // Parks the cursor away from both writes, so that a call which moved it would be noticed below.
  PcGotoXY(4, 2);
  // Window position (2, 3) is screen position (10 + 2 - 1, 5 + 3 - 1) = (11, 7), where the capture
  // is read.
  Ui().PutTextAt(2, 3, View("Hi"), 0x1E);
  Ui().PutCharAt(21, 8, 'Z', 0x4F);  // the window's last cell: nothing scrolls
  const Cells cells = Capture(pc);
  EXPECT_EQ(cells.Text(11, 7, 2), "Hi") << cells.picture;
  EXPECT_TRUE(cells.AttributeRun(11, 7, 2, 0x1E));
  EXPECT_EQ(cells.Char(30, 12), 'Z');
  EXPECT_EQ(cells.Attribute(30, 12), 0x4F);
  EXPECT_EQ(PcWhereX(), 4);
  EXPECT_EQ(PcWhereY(), 2);
}

TEST_F(UiTest, FramedWindowCutsALongTitleAndFillsItsInside) {
  Start();
  FillPattern();
  const Cells before = Capture(pc);
  // 20 columns wide, 5 rows high: the title keeps 18 characters.
  Ui().OpenFramedWindow(10, 5, 29, 9, kSingleLineFrame, View("A title that is far too long"), 14,
                        1);
  const Cells cells = Capture(pc);
  const std::string& screen = cells.picture;

  // A title that fills all 18 cells between the corners leaves no line characters on the top row.
  EXPECT_EQ(cells.Text(10, 5, 20),
            "\xDA"
            "A title that is fa"
            "\xBF")
      << screen;
  for (int row = 6; row <= 8; ++row) {
    EXPECT_EQ(cells.Text(10, row, 20), std::string("\xB3").append(18, ' ') + "\xB3") << screen;
  }
  EXPECT_EQ(cells.Text(10, 9, 20), "\xC0" + std::string(18, '\xC4') + "\xD9") << screen;
  for (int row = 5; row <= 9; ++row) {
    // Frame, title and inside share one attribute: background 1 * 16 + text colour 14 = 0x1E.
    EXPECT_TRUE(cells.AttributeRun(10, row, 20, 0x1E)) << "row " << row << "\n" << screen;
  }
  // Nothing around the window changed, nothing scrolled.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inside = column >= 10 && column <= 29 && row >= 5 && row <= 9;
      if (inside) continue;
      ASSERT_EQ(cells.Char(column, row), before.Char(column, row)) << column << "," << row << "\n"
                                                                   << screen;
      ASSERT_EQ(cells.Attribute(column, row), before.Attribute(column, row));
    }
  }
  uint8_t left, top, right, bottom;
  PcGetWindow(left, top, right, bottom);
  // The text window left active is the whole box, frame included, so position (1, 1) is the
  // frame's corner and text for the inside starts at (2, 2).
  EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{10, 5, 29, 9}));
  EXPECT_EQ(PcTextAttribute(), 0x1E);
}

TEST_F(UiTest, ATitleIsCentredOnTheTopLine) {
  Start();
  // 21 wide: "Menu" starts at column 21 div 2 + 1 - 2 = 9 of the window.
  Ui().OpenFramedWindow(30, 3, 50, 6, kDoubleLineFrame, View("Menu"), 15, 0);
  const Cells cells = Capture(pc);
  // Of the 19 cells between the corners the title takes 4, and the odd one of the remaining 15
  // goes to the right: 7 before, 8 after.
  EXPECT_EQ(cells.Text(30, 3, 21),
            std::string("\xC9").append(7, '\xCD') + "Menu" + std::string(8, '\xCD') + "\xBB")
      << cells.picture;
}

TEST_F(UiTest, PoppingEveryPushGivesBackScreenWindowCursorAndAttribute) {
  Start();
  FillPattern();
  PcSetWindow(5, 5, 60, 20);
  PcGotoXY(7, 3);
  PcSetTextAttribute(0x4E);
  // Opening windows may take heap memory for the saved screens. Comparing the largest free block
  // at the end shows that it was all given back and the heap is not left in pieces.
  const uint32_t freeBefore = PcLargestFreeBlock();

  std::vector<Cells> screens;
  std::vector<WindowState> windows;
  for (uint8_t level = 0; level < 4; ++level) {
    // Entry n holds the state just before window n opens, which is what popping window n must
    // bring back.
    screens.push_back(Capture(pc));
    windows.push_back(CurrentWindow(pc));
    if (level % 2 == 0) {
      Ui().OpenFramedWindow(uint8_t(2 + level * 5), uint8_t(2 + level), uint8_t(40 + level * 5),
                            uint8_t(12 + level), kSingleLineFrame, View("Level"), 0, 7);
    } else {
      Ui().OpenWindow(uint8_t(10 + level), 10, 70, 22);
      // Changes the attribute and moves the cursor after the window has opened, so that the next
      // saved state differs from the one a fresh window would have.
      PcSetTextAttribute(0x2F);
      PcWrite(View("text in the inner window"));
    }
  }
  // Windows come off in reverse order: the first pop removes the window of level 3 and must show
  // the screen saved in entry 3, with the window of level 2 still open.
  for (int level = 3; level >= 0; --level) {
    Ui().PopScreen();
    const Cells now = Capture(pc);
    EXPECT_TRUE(now == screens[level]) << "after popping to level " << level << ":\n"
                                       << now.picture << "expected:\n"
                                       << screens[level].picture;
    EXPECT_EQ(CurrentWindow(pc), windows[level]) << "level " << level;
  }
  EXPECT_EQ(PcLargestFreeBlock(), freeBefore);

  Ui().PopScreen();  // the stack is empty: nothing happens
  EXPECT_TRUE(Capture(pc) == screens[0]);
  EXPECT_EQ(CurrentWindow(pc), windows[0]);
}

// ---- Word wrapping ----

std::string Wrapped(const std::string& text, uint16_t width) {
  // WrapText works in place, so the buffer is both input and result, and it is called without a
  // TextUi object or a simulated machine.
  BoundedString<255> buffer;
  buffer.Assign(sim::ViewOf(text));
  TextUi::WrapText(buffer, width);
  return std::string(buffer.cells, buffer.length);
}

TEST(WrapTextTest, RowsOfExactlyTheWidthWithoutSplittingWords) {
  struct Case {
    std::string text;
    uint16_t width;
    // Rows follow each other without a separator, each padded with blanks to the width, so the
    // length is a multiple of it: 42 for two rows of 21.
    std::string rows;
  };
  const Case cases[] = {
      // 30 characters at width 21: "warm" would cross the row end and moves on.
      {"The cats sat on the warm mats!", 21,
       "The cats sat on the  "
       "warm mats!           "},
      // A carriage return ends its row.
      {"Line one\rnext", 10, "Line one  next      "},
      // A space at a row start goes to the end of that row.
      {"abcde fgh", 5, "abcdefgh  "},
      // A word as long as the row fits exactly.
      {"ab cdefg", 5, "ab   cdefg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wrapped(c.text, c.width), c.rows) << '"' << c.text << "\" width " << c.width;
  }
}

TEST(WrapTextTest, TextsStopAt255Characters) {
  // Three broken rows of 80 and a fourth that only fits 15 characters: the padding stops at
  // 255, and the row after the last break is lost.
  const std::string wrapped = Wrapped("a\rb\rc\rd\re", 80);
  // Stops the test on a shorter result, since substr throws when it starts beyond the end.
  ASSERT_EQ(wrapped.size(), 255u);
  EXPECT_EQ(wrapped.substr(0, 80), "a" + std::string(79, ' '));
  EXPECT_EQ(wrapped.substr(160, 80), "c" + std::string(79, ' '));
  EXPECT_EQ(wrapped.substr(240), "d" + std::string(14, ' '));
}

// ---- ChoiceBox ----

TEST_F(UiTest, YesNoBoxLayoutSelectionAndPressedButton) {
  Start();
  FillPattern();
  const Cells before = Capture(pc);
  const WindowState windowBefore = CurrentWindow(pc);
  Cells waiting, afterLeft, pressed;
  // Scheduled before the box opens, because ChoiceBox does not return until a key closes it. The
  // capture precedes the typing and so shows the box with its default button.
  After(20 * sim::kMillisecond, [&] {
    waiting = Capture(pc);
    Type({kRight, kLeft});
  });
  After(40 * sim::kMillisecond, [&] {
    afterLeft = Capture(pc);
    // Enter waits for the start of a tick so that the capture 10 ms later catches the button while
    // it is drawn pressed.
    After(SoonAfterNextTick(), [&] {
      Type({kEnter});
      After(10 * sim::kMillisecond, [&] { pressed = Capture(pc); });
    });
  });
  // Two text rows: the box is 8 rows high, rows 8 to 15, 25 columns wide.
  const uint16_t result =
      Ui().ChoiceBox(28, 8, 52, 1, 7, View("Question"), View("Save changes to this definition?"), 1,
                     View("Yes"), View("No"), 2);
  EXPECT_EQ(result, 1);

  const std::string& screen = waiting.picture;
  EXPECT_EQ(waiting.Text(28, 8, 25),
            "\xC9" + std::string(7, '\xCD') + "Question" + std::string(8, '\xCD') + "\xBB")
      << screen;
  // Of the 23 cells inside the frame one on each side stays blank, which leaves 21 for text. "Save
  // changes to this" takes 20, so "definition?" moves to the second row.
  EXPECT_EQ(waiting.Text(28, 10, 25), "\xBA Save changes to this  \xBA") << screen;
  EXPECT_EQ(waiting.Text(28, 11, 25), "\xBA definition?" + std::string(11, ' ') + "\xBA") << screen;
  EXPECT_EQ(waiting.Text(28, 15, 25), "\xC8" + std::string(23, '\xCD') + "\xBC") << screen;
  EXPECT_TRUE(waiting.AttributeRun(29, 10, 23, 0x71)) << screen;
  // Buttons on row 13: "Yes" from column 37, "No" from 42, each with its half-block shadows.
  EXPECT_EQ(waiting.Text(37, 13, 8), "Yes\xDC No\xDC") << screen;
  // The lower shadow is shifted one column to the right: "Yes" stands on columns 37 to 39 and its
  // shadow on 38 to 40.
  EXPECT_EQ(waiting.Text(38, 14, 7), "\xDF\xDF\xDF  \xDF\xDF") << screen;
  EXPECT_TRUE(waiting.AttributeRun(37, 13, 3, 0x78)) << "Yes is plain";
  EXPECT_TRUE(waiting.AttributeRun(42, 13, 2, 0xF1)) << "No, the default, is highlighted";
  EXPECT_EQ(waiting.Attribute(40, 13), 0x70);
  EXPECT_TRUE(waiting.AttributeRun(38, 14, 3, 0x70));

  EXPECT_TRUE(afterLeft.AttributeRun(37, 13, 3, 0xF1)) << afterLeft.picture;
  EXPECT_TRUE(afterLeft.AttributeRun(42, 13, 2, 0x78)) << afterLeft.picture;

  // Pressed: "Yes" one column to the right over its shadow, blanks where it stood and below.
  EXPECT_EQ(pressed.Text(37, 13, 4), " Yes") << pressed.picture;
  EXPECT_EQ(pressed.Attribute(37, 13), 0x70);
  EXPECT_TRUE(pressed.AttributeRun(38, 13, 3, 0xF1)) << pressed.picture;
  EXPECT_EQ(pressed.Text(38, 14, 3), "   ") << pressed.picture;
  EXPECT_TRUE(pressed.AttributeRun(38, 14, 3, 0x70));

  // The box must put back the pattern it covered. The window state is checked separately, as the
  // comparison of cells does not include it.
  const Cells after = Capture(pc);
  EXPECT_TRUE(after == before) << after.picture;
  EXPECT_EQ(CurrentWindow(pc), windowBefore);
}

TEST_F(UiTest, TwoButtonChoiceKeys) {
  struct Case {
    uint16_t defaultButton;
    std::vector<uint16_t> keys;
    uint16_t result;
  };
  // Esc gives 0 whatever button is selected. In the long case the selection starts at 1, Left
  // keeps it there, Right moves it to 2, and Up and 'y' are ignored before Enter. Keypad Enter has
  // another high byte, but its character byte is 0x0D as for Enter.
  const Case cases[] = {
      {2, {kEnter}, 2},         {1, {kEnter}, 1}, {2, {kLeft, kEnter}, 1},
      {1, {kRight, kEnter}, 2}, {2, {kEsc}, 0},   {1, {kLeft, kRight, kUp, Char('y'), kEnter}, 2},
      {2, {kLeft, kEsc}, 0},    {1, {0xE00D}, 1},  // keypad Enter
  };
  Start();
  for (const Case& c : cases) {
    // The keys are queued before the box opens, and the box takes them from there. Each list must
    // end with a key that closes the box, or the call would wait forever.
    for (uint16_t key : c.keys) pc.Keyboard().Type(key);
    EXPECT_EQ(Ui().ChoiceBox(28, 8, 52, 1, 7, View("Delete"), View("Really?"), 1, View("Yes"),
                             View("No"), c.defaultButton),
              c.result)
        << "default " << c.defaultButton << ", " << c.keys.size() << " keys";
  }
}

TEST(UiAdapterTest, OneButtonNoticeReturnsZeroAndIsHighlightedPerAdapter) {
  struct Case {
    sim::VideoAdapter adapter;
    uint16_t key;
    uint8_t highlight;
  };
  const Case cases[] = {
      {sim::VideoAdapter::kVga, kEnter, 0xF1},
      {sim::VideoAdapter::kVga, kEsc, 0xF1},
      {sim::VideoAdapter::kMda, kEnter, 0x78},  // monochrome swaps the button colours
  };
  for (const Case& c : cases) {
    sim::Machine machine;
    machine.Bios().SetAdapter(c.adapter);
    Host& h = machine.Begin<Host>("");
    Cells waiting;
    // 'x' and Left must neither close the notice nor stay unread; the third key closes it.
    machine.ScheduleAfter(20 * sim::kMillisecond, [&] {
      waiting = Capture(machine);
      machine.Keyboard().Type(Char('x'));
      machine.Keyboard().Type(kLeft);
      machine.Keyboard().Type(c.key);
    });
    EXPECT_EQ(h.ui.ChoiceBox(30, 8, 52, 1, 7, View("Note"), View("No definitions yet."), 0,
                             View("Back"), View(""), 1),
              0);
    // 23 columns: "Back" starts at column 22 div 2 - 2 + 1 = 10 of the box, screen column 39.
    EXPECT_EQ(waiting.Text(39, 12, 5), "Back\xDC") << waiting.picture;
    // With one text row the button is on row 12, one higher than in the two-row question box that
    // also starts at row 8.
    EXPECT_TRUE(waiting.AttributeRun(39, 12, 4, c.highlight)) << waiting.picture;
    EXPECT_EQ(waiting.Text(40, 13, 4), "\xDF\xDF\xDF\xDF") << waiting.picture;
    // An empty queue shows that the ignored keys were consumed as well, and not left for the next
    // dialog.
    EXPECT_EQ(machine.Keyboard().Queued(), 0u);
    machine.End();
  }
}

// ---- InputBox ----

TEST_F(UiTest, InputBoxLayoutAndTyping) {
  Start();
  FillPattern();
  const Cells before = Capture(pc);
  const WindowState windowBefore = CurrentWindow(pc);
  Cells waiting, typed, pressed;
  uint8_t cursorColumn = 0, cursorRow = 0;
  bool blinkWhileEditing = false;
  // The first Backspace meets an empty field and must do nothing.
  After(20 * sim::kMillisecond, [&] {
    waiting = Capture(pc);
    blinkWhileEditing = pc.Bios().BlinkEnabled();
    Type(
        {kBackspace, Char('L'), Char('c'), Char('d'), Char('!'), Char(' '), Char('2'), kBackspace});
  });
  After(40 * sim::kMillisecond, [&] {
    typed = Capture(pc);
    cursorColumn = pc.Console().WhereX();
    cursorRow = pc.Console().WhereY();
    After(SoonAfterNextTick(), [&] {
      Type({kEnter});
      After(10 * sim::kMillisecond, [&] { pressed = Capture(pc); });
    });
  });
  BoundedString<255> text;
  Ui().InputBox(text, 25, 10, 54, 0, 7, View("New"), View("Enter a name:"), 20);
  // The trailing blank belongs to the text: "Lcd", a blank and "2" were accepted, and the last
  // Backspace removed just the "2".
  EXPECT_EQ(std::string(text.cells, text.length), "Lcd ");

  // One prompt row: the box is 9 rows high, rows 10 to 18; its centre c is column 15.
  const std::string& screen = waiting.picture;
  EXPECT_EQ(waiting.Text(25, 12, 30), "\xBA Enter a name:" + std::string(14, ' ') + "\xBA")
      << screen;
  EXPECT_EQ(waiting.Text(25, 18, 30), "\xC8" + std::string(28, '\xCD') + "\xBC") << screen;
  // The field: 20 cells black on white from box column 6, row 5.
  EXPECT_EQ(waiting.Text(30, 14, 20), std::string(20, ' ')) << screen;
  EXPECT_TRUE(waiting.AttributeRun(30, 14, 20, 0xF0)) << screen;
  // The cells on both sides keep the box's own colours, which pins the field to columns 30 to 49.
  EXPECT_EQ(waiting.Attribute(29, 14), 0x70);
  EXPECT_EQ(waiting.Attribute(50, 14), 0x70);
  // " Ok " from box column 13 of row 7, its shadows in dark grey on light grey.
  EXPECT_EQ(waiting.Text(37, 16, 5), " Ok \xDC") << screen;
  EXPECT_TRUE(waiting.AttributeRun(37, 16, 4, 0xF1));
  EXPECT_EQ(waiting.Attribute(41, 16), 0x78);
  EXPECT_EQ(waiting.Text(38, 17, 4), "\xDF\xDF\xDF\xDF") << screen;
  EXPECT_TRUE(waiting.AttributeRun(38, 17, 4, 0x78));
  EXPECT_TRUE(blinkWhileEditing);

  // "!" ignored, the "2" taken back: the cursor sits on the blanked cell.
  EXPECT_EQ(typed.Text(30, 14, 20), "Lcd" + std::string(17, ' ')) << typed.picture;
  EXPECT_TRUE(typed.AttributeRun(30, 14, 20, 0xF0)) << typed.picture;
  // The four accepted characters fill columns 30 to 33, so the cursor waits on column 25 + 10 - 1
  // = 34.
  EXPECT_EQ(cursorColumn, 10);  // relative to the box: its column 10 is screen column 34
  EXPECT_EQ(cursorRow, 5);

  EXPECT_EQ(pressed.Text(37, 16, 5), "     ") << pressed.picture;
  EXPECT_TRUE(pressed.AttributeRun(37, 16, 5, 0x70)) << pressed.picture;
  // Unlike the buttons of ChoiceBox, which move right only, a pressed " Ok " moves one column
  // right and one row down, onto its lower shadow.
  EXPECT_EQ(pressed.Text(38, 17, 4), " Ok ") << pressed.picture;
  EXPECT_TRUE(pressed.AttributeRun(38, 17, 4, 0xF1));

  // Blinking was on during editing and is off once the box has returned, so a caller that wants it
  // must switch it on again.
  EXPECT_FALSE(pc.Bios().BlinkEnabled());
  EXPECT_TRUE(Capture(pc) == before) << Capture(pc).picture;
  EXPECT_EQ(CurrentWindow(pc), windowBefore);
}

TEST_F(UiTest, InputBoxKeepsTwentyCharactersAndEscEmptiesTheText) {
  Start();
  const std::string letters = "abcdefghijKLMNOPQRST";  // 20
  // "U" and "V" come after the field is full at 20 characters and are dropped, while Enter is
  // still accepted.
  for (char c : letters + "UV") pc.Keyboard().Type(Char(c));
  pc.Keyboard().Type(kEnter);
  BoundedString<255> text;
  Ui().InputBox(text, 25, 10, 54, 0, 7, View("New"), View("Name:"), 20);
  EXPECT_EQ(std::string(text.cells, text.length), letters);

  // The text still holds the 20 letters of the first call, so an empty result shows that Esc
  // clears the caller's buffer and does not merely leave it alone.
  Type({Char('a'), Char('b'), kEsc});
  Ui().InputBox(text, 25, 10, 54, 0, 7, View("New"), View("Name:"), 20);
  EXPECT_TRUE(text.Empty());

  // Two Backspaces on an empty text must not take its length below zero; the "9" typed next
  // becomes the first character.
  Type({kBackspace, kBackspace, Char('9'), kEnter});
  Ui().InputBox(text, 25, 10, 54, 0, 7, View("New"), View("Name:"), 20);
  EXPECT_EQ(std::string(text.cells, text.length), "9");
}

// ---- MenuBox ----

class MenuTest : public UiTest {
 protected:
  // Names count from 1, as the menu's results do: items[0] is "Item 1" and is reported as 1, which
  // leaves 0 free for Esc.
  MenuTest() {
    for (int i = 0; i < 25; ++i) items[i].Assign(("Item " + std::to_string(i + 1)).c_str());
  }
  // The numbers before the frame are colours, not a position: 0 on 7 for plain items and 15 on 8
  // for the selected one. The menu works out its own place on the screen.
  uint8_t Menu(uint8_t first) {
    return Ui().MenuBox(0, 7, 15, 8, kSingleLineFrame, View("Choose"), items, 25, first);
  }
  MenuItem items[25];
};

TEST_F(MenuTest, TwentyFiveItemsShowTheFirstTwentyCentred) {
  Start();
  // Switched on first, so that finding it off during the menu shows the menu did it.
  Ui().SetBlink(1);
  Cells waiting, moved;
  bool blink = true;
  After(20 * sim::kMillisecond, [&] {
    waiting = Capture(pc);
    blink = pc.Bios().BlinkEnabled();
    Type({kDown});
  });
  After(40 * sim::kMillisecond, [&] {
    moved = Capture(pc);
    Type({kEnter});
  });
  EXPECT_EQ(Menu(1), 2);

  // Longest item 7 characters: columns 37 to 45, rows 2 to 23.
  const std::string& screen = waiting.picture;
  // The box is 9 columns wide, the longest item plus the frame, which leaves 36 free columns on
  // the left and 35 on the right. The title takes 6 of the 7 inner cells and the spare one falls
  // on its right.
  EXPECT_EQ(waiting.Text(37, 2, 9),
            "\xDA"
            "Choose"
            "\xC4\xBF")
      << screen;
  EXPECT_EQ(waiting.Text(37, 3, 9), "\xB3Item 1 \xB3") << screen;
  EXPECT_EQ(waiting.Text(37, 22, 9), "\xB3Item 20\xB3") << screen;
  EXPECT_EQ(waiting.Text(37, 23, 9), "\xC0" + std::string(7, '\xC4') + "\xD9") << screen;
  EXPECT_EQ(screen.find("Item 21"), std::string::npos) << screen;
  // 0x8F is background 8 * 16 + colour 15. The top bit gives a bright background only while
  // blinking is off; otherwise the item would blink.
  EXPECT_TRUE(waiting.AttributeRun(38, 3, 6, 0x8F)) << "selected item";
  EXPECT_TRUE(waiting.AttributeRun(38, 4, 6, 0x70));
  EXPECT_FALSE(blink) << "menus show bright backgrounds";

  EXPECT_TRUE(moved.AttributeRun(38, 3, 6, 0x70)) << moved.picture;
  EXPECT_TRUE(moved.AttributeRun(38, 4, 6, 0x8F)) << moved.picture;
}

TEST_F(MenuTest, KeysMoveOneItemAndStopAtTheEnds) {
  struct Case {
    uint8_t first;
    std::vector<uint16_t> keys;
    uint8_t result;
  };
  // Home moves one item up, just as Up does: from 10, Home gives 9 and Up gives 8. Esc returns 0
  // even after the selection has moved, and keys without a meaning leave it where it was.
  const Case cases[] = {
      {1, {kEnter}, 1},
      {1, {kUp, kHome, kEnter}, 1},         // Up on the first item does nothing
      {20, {kDown, kEnd, kEnter}, 20},      // the 20th is the last one shown
      {1, {kEnd, kEnd, kDown, kEnter}, 4},  // End moves one item, like Down
      {10, {kHome, kUp, kEnter}, 8},
      {5, {kDown, kEsc}, 0},
      {3, {Char('x'), kLeft, kEnter}, 3},
  };
  Start();
  for (const Case& c : cases) {
    for (uint16_t key : c.keys) pc.Keyboard().Type(key);
    EXPECT_EQ(Menu(c.first), c.result)
        << "from " << int(c.first) << ", " << c.keys.size() << " keys";
  }
}

}  // namespace
