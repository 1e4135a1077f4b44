// Tests of the settings form editor on the simulated PC, and of its conversions.
#include "zorcfg/form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "tests/keys.h"
#include "tests/zorcfg/screen_cells.h"
#include "zorcfg/ui.h"

namespace {

// Runs the settings form editor on a simulated PC and checks what it draws, stores and puts back,
// then checks the conversions between text and values. The fixture starts a program, fills a
// four-field form and types keys into the simulated keyboard; EditSettingsForm then blocks until
// it reads Esc. To look at the screen in between, a test schedules an action on virtual time
// before the call, and that action captures the cells and types the next keys. The last scheduled
// action has to type Esc, or the editor keeps waiting. The conversion tests at the end call plain
// functions and need no machine.
struct Host {
  TextUi ui;
  void Main() {}
};

using namespace keys;  // kEsc, kEnter and the other keys

std::string Text(const HexText& text) {
  return std::string(text.cells, text.length);
}

// A form as a caller fills it: the fields, and the options they read in place.
struct TestForm {
  SettingsField fields[kMaxFormFields] = {};
  std::vector<std::vector<FieldOption>> options;

  // Fields are numbered from 1, as the tests count them, so field 1 is fields[0] and 0 is not a
  // valid number.
  SettingsField& Field(uint8_t number) { return fields[number - 1]; }
};

// Gives each option the same text as label and as code. `selection` counts from 1: with the eight
// speeds, 4 selects "9600".
void FillChoice(TestForm& form, uint8_t number, const char* label,
                std::initializer_list<const char*> options, uint8_t selection, const char* help) {
  std::vector<FieldOption>& list = form.options.emplace_back();
  for (const char* option : options) list.push_back(FieldOption{View(option), View(option)});
  // The list's address is taken only after the last push_back, because a growing vector moves its
  // elements and would leave the field pointing at freed memory.
  StartChoiceField(form.Field(number), View(label), View(help), list.data(), uint8_t(list.size()));
  form.Field(number).selection = selection;
}

// `digits` is the most the field can hold and `text` is what it starts with, so GotoXY Offset
// starts as "0" with room for one more digit.
void FillHex(TestForm& form, uint8_t number, const char* label, const char* text, uint8_t digits,
             const char* help) {
  StartHexField(form.Field(number), View(label), View(help), digits, View(text));
}

// The help texts are chosen for how they wrap in a box 23 columns wide. "serial line to the LCD."
// fills a row exactly, while "Command to clear the LCD" would need 24, so "LCD" moves down. The
// two spaces before "(Example" fall on a row break and must not show up at the start of the next
// row.
const char kSpeedHelp[] = "Bits per second of the serial line to the LCD.";
const char kClearHelp[] = "Command to clear the LCD display, in hex.  (Example: FE58)";
const char kGamepadHelp[] = "No gamepad definitions yet.";

// Screen columns and rows of the form's window positions.
int Column(int windowColumn) {
  // Window column 1 is screen column 2, so a window 78 columns wide covers screen columns 2 to 79.
  return windowColumn + 1;
}
int Row(int windowRow) {
  // Window rows 1 to 20 are screen rows 4 to 23.
  return windowRow + 3;
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &pc.Begin<Host>("");
    ResetForm();
  }
  void TearDown() override { pc.End(); }

  // Four fields: an eight-way choice, a 4-digit hex text, a single option, a 2-digit hex text.
  void ResetForm() {
    // A new form replaces the edited one, so a test that loops over cases can start each from the
    // same values without starting the program again.
    form = std::make_unique<TestForm>();
    form->options.reserve(2);  // the fields point into these lists
    FillChoice(*form, 1, "Bits per second",
               {"300", "1200", "2400", "9600", "19200", "38400", "57600", "115200"}, 4, kSpeedHelp);
    FillHex(*form, 2, "Clear Screen", "", 4, kClearHelp);
    FillChoice(*form, 3, "Gamepad", {"Disabled"}, 1, kGamepadHelp);
    FillHex(*form, 4, "GotoXY Offset", "0", 2, "Offset of the one-byte position.");
  }

  // Types the keys before the editor runs, so it finds them waiting and works through them without
  // a pause. The list must end with kEsc, since nothing else here ends the editor. Returns the
  // editor's answer to whether the form was changed.
  bool Edit(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) pc.Keyboard().Type(key);
    return EditSettingsForm(host->ui, form->fields, kFields);
  }
  // The delay counts from the moment of the call. An After inside an action therefore adds to the
  // time at which that action ran: 10 ms within one run at 30 ms means 40 ms.
  void After(sim::Nanos delay, std::function<void()> action) {
    pc.ScheduleAfter(delay, std::move(action));
  }
  // Fills the 80 by 25 cells with letters that differ from row to row. A row is 80 cells and 80 %
  // 26 is 2, so row 1 starts with 'A' and row 2 with 'C'; a scroll by one row cannot go unnoticed.
  void FillPattern() {
    for (uint16_t cell = 0; cell < 2000; ++cell) {
      PcPokeWord(host->ui.VideoSegment(), uint16_t(cell * 2),
                 MakeWord(uint8_t(0x17 + cell % 5), uint8_t('A' + cell % 26)));
    }
  }

  static constexpr uint8_t kFields = 4;
  sim::Machine pc;
  Host* host = nullptr;
  std::unique_ptr<TestForm> form;
};

// The screen's cells as captured while the editor waits for a key.
using Screen = zorcfg_test::ScreenCells;

Screen Capture(sim::Machine& pc) {
  return zorcfg_test::CaptureScreen(pc);
}

TEST_F(FormTest, LayoutOfFramesFieldsAndHelp) {
  FillPattern();
  const Screen before = Capture(pc);
  Screen shown;
  // The locals are captured by reference. That holds because the editor returns only after this
  // action has typed Esc, while `shown` still exists.
  After(30 * sim::kMillisecond, [&] {
    shown = Capture(pc);
    pc.Keyboard().Type(kEsc);
  });
  EXPECT_FALSE(EditSettingsForm(host->ui, form->fields, kFields));
  const std::string& picture = shown.picture;

  // The frame: half blocks above and below, full blocks at window columns 1, 50 and 78.
  EXPECT_EQ(shown.Text(2, 4, 78), std::string(78, '\xDC')) << picture;
  EXPECT_EQ(shown.Text(2, 23, 78), std::string(78, '\xDF')) << picture;
  EXPECT_TRUE(shown.AttributeRun(2, 4, 78, 0x9F));
  EXPECT_TRUE(shown.AttributeRun(2, 23, 78, 0x9F));
  for (int row = Row(2); row <= Row(19); ++row) {
    for (int column : {Column(1), Column(50), Column(78)}) {
      EXPECT_EQ(shown.Char(column, row), 0xDB) << column << "," << row << "\n" << picture;
      EXPECT_EQ(shown.Attribute(column, row), 0x9F);
    }
  }
  // Outside the window nothing changed: the last frame cell did not scroll it.
  for (int column = 1; column <= 80; ++column) {
    for (int row : {1, 2, 3, 24, 25}) {
      ASSERT_EQ(shown.Char(column, row), before.Char(column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(shown.Char(1, 10), before.Char(1, 10));
  EXPECT_EQ(shown.Char(80, 10), before.Char(80, 10));

  // Labels at window column 4, values at 28; the first field current, the single option dimmed.
  EXPECT_EQ(shown.Text(Column(4), Row(3), 24), "Bits per second" + std::string(9, ' ')) << picture;
  EXPECT_TRUE(shown.AttributeRun(Column(4), Row(3), 24, 0x8F));
  EXPECT_EQ(shown.Text(Column(28), Row(3), 4), "9600");
  // The high digit of an attribute is the background and the low one the foreground. The current
  // field changes 8 to 4, dark grey to red; a single option changes F to 7, white to light grey.
  // Hence 0x8F, 0x4F, 0x87 and, for a current single option, 0x47.
  EXPECT_TRUE(shown.AttributeRun(Column(28), Row(3), 4, 0x4F)) << picture;
  EXPECT_EQ(shown.Text(Column(4), Row(4), 12), "Clear Screen");
  EXPECT_EQ(shown.Text(Column(4), Row(5), 7), "Gamepad");
  EXPECT_EQ(shown.Text(Column(28), Row(5), 8), "Disabled");
  EXPECT_TRUE(shown.AttributeRun(Column(28), Row(5), 8, 0x87)) << picture;
  EXPECT_EQ(shown.Text(Column(28), Row(6), 1), "0");
  EXPECT_EQ(shown.Attribute(Column(28), Row(6)), 0x8F);
  // Field n stands on window row n + 2, so row 10 lies below the fourth field. The 48 cells are
  // the space between the frame columns 1 and 50.
  EXPECT_TRUE(shown.AttributeRun(Column(2), Row(10), 48, 0x8F)) << "an empty row of the list";

  // The help box: column 53, row 3, 23 wide, 11 rows in light green on dark grey.
  EXPECT_EQ(shown.Text(Column(53), Row(3), 23), "Bits per second of the ") << picture;
  EXPECT_EQ(shown.Text(Column(53), Row(4), 23), "serial line to the LCD.") << picture;
  for (int row = Row(3); row <= Row(13); ++row) {
    EXPECT_TRUE(shown.AttributeRun(Column(53), row, 23, 0x8A)) << "help row " << row;
  }
  EXPECT_EQ(shown.Attribute(Column(53), Row(14)), 0x8F);

  // The editor has returned by now, so this compares the restored screen, attributes included,
  // with the pattern from before the call.
  EXPECT_TRUE(Capture(pc) == before) << Capture(pc).picture;
}

TEST_F(FormTest, MovingBetweenFieldsHighlightsHelpsAndSetsBlink) {
  // Blinking starts switched off, so finding it on later shows that entering the hex field
  // switched it on.
  host->ui.SetBlink(0);
  Screen onHex, typed, onDimmed;
  // The three inner actions run 10, 30 and 50 ms after this one. The gaps give the editor time to
  // handle the keys and draw before the next capture.
  After(30 * sim::kMillisecond, [&] {
    pc.Keyboard().Type(kDown);
    After(10 * sim::kMillisecond, [&] {
      onHex = Capture(pc);
      for (char c : std::string("fe589")) pc.Keyboard().Type(Char(c));
    });
    After(30 * sim::kMillisecond, [&] {
      typed = Capture(pc);
      pc.Keyboard().Type(kDown);
      // PgDn on a field with one option must leave the selection at 1; the change reported at the
      // end comes from the typed digits.
      pc.Keyboard().Type(kPgDn);
    });
    After(50 * sim::kMillisecond, [&] {
      onDimmed = Capture(pc);
      pc.Keyboard().Type(kEsc);
    });
  });
  EXPECT_TRUE(EditSettingsForm(host->ui, form->fields, kFields));
  EXPECT_EQ(Text(form->Field(2).hexText), "FE58");
  EXPECT_EQ(form->Field(3).selection, 1);

  // On the empty hex field: its four places in white on red, the cursor on the first, blinking.
  EXPECT_TRUE(onHex.AttributeRun(Column(28), Row(3), 20, 0x8F)) << onHex.picture;
  EXPECT_EQ(onHex.Text(Column(28), Row(3), 4), "9600");
  EXPECT_TRUE(onHex.AttributeRun(Column(28), Row(4), 4, 0x4F)) << onHex.picture;
  EXPECT_EQ(onHex.Attribute(Column(32), Row(4)), 0x8F);
  // The captured cursor is relative to the window, unlike the arguments of Text and Attribute, so
  // 28 here is the same place as Column(28) there.
  EXPECT_EQ(onHex.cursorColumn, 28);
  EXPECT_EQ(onHex.cursorRow, 4);
  EXPECT_TRUE(onHex.blink);
  EXPECT_EQ(onHex.Text(Column(53), Row(3), 23), "Command to clear the   ") << onHex.picture;
  EXPECT_EQ(onHex.Text(Column(53), Row(4), 23), "LCD display, in hex.   ") << onHex.picture;
  EXPECT_EQ(onHex.Text(Column(53), Row(5), 23), "(Example: FE58)        ") << onHex.picture;

  // Lower-case digits stored in upper case, the fifth ignored, the cursor after the fourth.
  EXPECT_EQ(typed.Text(Column(28), Row(4), 5), "FE58 ") << typed.picture;
  EXPECT_TRUE(typed.AttributeRun(Column(28), Row(4), 4, 0x4F));
  EXPECT_EQ(typed.cursorColumn, 32);

  // On the single-option field: highlighted dimmed, the help's longer rows wiped, no blinking.
  EXPECT_EQ(onDimmed.Text(Column(28), Row(5), 8), "Disabled") << onDimmed.picture;
  EXPECT_TRUE(onDimmed.AttributeRun(Column(28), Row(5), 8, 0x47)) << onDimmed.picture;
  EXPECT_EQ(onDimmed.Text(Column(28), Row(4), 20), "FE58" + std::string(16, ' '));
  EXPECT_TRUE(onDimmed.AttributeRun(Column(28), Row(4), 20, 0x8F)) << onDimmed.picture;
  EXPECT_EQ(onDimmed.Text(Column(53), Row(3), 23), "No gamepad definitions ") << onDimmed.picture;
  EXPECT_EQ(onDimmed.Text(Column(53), Row(4), 23), "yet." + std::string(19, ' '));
  // The help of the hex field took three rows and this one takes two, so the third row shows
  // whether the old text was wiped.
  EXPECT_EQ(onDimmed.Text(Column(53), Row(5), 23), std::string(23, ' '));
  EXPECT_FALSE(onDimmed.blink);
}

TEST_F(FormTest, ChoiceOptionsAreShownInPlaceAndDoNotWrap) {
  Screen last, shorter;
  After(30 * sim::kMillisecond, [&] {
    // From option 4, four presses reach the eighth and last option and the other two do nothing.
    // With wrapping, six presses would end on option 2, and the PgUp that follows would give 1
    // instead of 7.
    for (int i = 0; i < 6; ++i) pc.Keyboard().Type(kPgDn);
    After(20 * sim::kMillisecond, [&] {
      last = Capture(pc);
      pc.Keyboard().Type(kPgUp);
    });
    After(30 * sim::kMillisecond, [&] {
      shorter = Capture(pc);
      pc.Keyboard().Type(kEsc);
    });
  });
  EXPECT_TRUE(EditSettingsForm(host->ui, form->fields, kFields));
  EXPECT_EQ(form->Field(1).selection, 7);
  EXPECT_EQ(last.Text(Column(28), Row(3), 20), "115200" + std::string(14, ' ')) << last.picture;
  EXPECT_TRUE(last.AttributeRun(Column(28), Row(3), 6, 0x4F));
  // A shorter label blanks what the longer one left behind.
  EXPECT_EQ(shorter.Text(Column(28), Row(3), 20), "57600" + std::string(15, ' '))
      << shorter.picture;
  EXPECT_TRUE(shorter.AttributeRun(Column(28), Row(3), 5, 0x4F));
  // Values have 20 cells. "57600" takes five of them, and the other 15 must lose the highlight
  // that "115200" had on its sixth.
  EXPECT_TRUE(shorter.AttributeRun(Column(33), Row(3), 15, 0x8F)) << shorter.picture;
}

TEST_F(FormTest, KeysChangeTheFormAndReportAChange) {
  struct Case {
    std::vector<uint16_t> keys;
    bool changed;
    uint8_t speed;       // selection of field 1
    std::string clear;   // text of field 2
    std::string offset;  // text of field 4
  };
  // The change flag records that an edit was made, not that the values differ: PgDn then PgUp
  // gives true with the same selection, and so does Backspace on an empty hex text. Keys that a
  // field does not take leave it false. Moving stops at the first and last field: five times Down
  // from field 1 ends on field 4, where "0" takes the 7 and, being full, ignores the 8.
  const std::vector<Case> cases = {
      {{kEsc}, false, 4, "", "0"},
      {{kPgDn, kPgUp, kEsc}, true, 4, "", "0"},
      {{kPgUp, kPgUp, kPgUp, kPgUp, kPgUp, kEsc}, true, 1, "", "0"},
      {{Char('1'), Char('a'), kBackspace, kEsc}, false, 4, "", "0"},
      {{kDown, Char('F'), Char('e'), Char('5'), kEsc}, true, 4, "FE5", "0"},
      {{kDown, Char('G'), Char('z'), Char('-'), kPgDn, kPgUp, kEsc}, false, 4, "", "0"},
      {{kDown, kBackspace, kEsc}, true, 4, "", "0"},
      {{kDown, Char('a'), Char('b'), kBackspace, kEsc}, true, 4, "A", "0"},
      {{kDown, kDown, kPgDn, kPgUp, kEsc}, false, 4, "", "0"},
      {{kDown, kDown, kDown, kDown, kDown, Char('7'), Char('8'), kEsc}, true, 4, "", "07"},
      {{kUp, kPgDn, kEsc}, true, 5, "", "0"},
      {{kGrayDown, Char('c'), kGrayUp, kPgDn, kEsc}, true, 5, "C", "0"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    ResetForm();
    for (uint16_t key : cases[i].keys) pc.Keyboard().Type(key);
    const Case& c = cases[i];
    EXPECT_EQ(EditSettingsForm(host->ui, form->fields, kFields), c.changed) << "case " << i;
    EXPECT_EQ(form->Field(1).selection, c.speed) << "case " << i;
    EXPECT_EQ(Text(form->Field(2).hexText), c.clear) << "case " << i;
    EXPECT_EQ(Text(form->Field(4).hexText), c.offset) << "case " << i;
    EXPECT_EQ(form->Field(3).selection, 1) << "case " << i;
  }
}

TEST_F(FormTest, EscAtOnceLeavesFormScreenAndWindowAsTheyWere) {
  FillPattern();
  // A window, cursor and colour unlike those the editor uses, so each must have been saved and put
  // back for the checks below to pass. The cursor (5, 6) is relative to this window.
  PcSetWindow(3, 3, 70, 20);
  PcGotoXY(5, 6);
  PcSetTextAttribute(0x1E);
  SettingsField copy[kFields];
  // Copying and comparing raw bytes covers the whole of each field, padding too, so any write of a
  // different value would show.
  memcpy(copy, form->fields, sizeof(copy));
  const Screen before = Capture(pc);
  EXPECT_FALSE(Edit({kEsc}));
  EXPECT_EQ(memcmp(copy, form->fields, sizeof(copy)), 0);
  const Screen after = Capture(pc);
  EXPECT_TRUE(after == before) << after.picture;
  uint8_t left, top, right, bottom;
  PcGetWindow(left, top, right, bottom);
  EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{3, 3, 70, 20}));
  EXPECT_EQ(PcWhereX(), 5);
  EXPECT_EQ(PcWhereY(), 6);
  EXPECT_EQ(PcTextAttribute(), 0x1E);
}

TEST_F(FormTest, BlinkingStaysAsTheLastFieldLeftIt) {
  host->ui.SetBlink(0);
  EXPECT_TRUE(Edit({kDown, Char('1'), kEsc}));
  EXPECT_TRUE(pc.Bios().BlinkEnabled()) << "left on the hex text field";
  // The form is not reset, so field 2 still holds the "1" from before. Passing through it switches
  // blinking on again, and the single-option field after it switches it off.
  EXPECT_FALSE(Edit({kDown, kDown, kEsc}));
  EXPECT_FALSE(pc.Bios().BlinkEnabled()) << "left on a choice field";
}

// ---- Conversions ----

std::vector<FieldOption> Codes(std::initializer_list<const char*> texts) {
  std::vector<FieldOption> options;
  for (const char* text : texts) options.push_back(FieldOption{TextView{"", 0}, View(text)});
  return options;
}

TEST(FormConversionTest, FindOptionMatchesTheExactCodeOrGivesTheDefault) {
  const std::vector<FieldOption> speeds =
      Codes({"300", "1200", "2400", "9600", "19200", "38400", "57600", "115200"});
  const std::vector<FieldOption> repeated = Codes({"A", "B", "A", "1234567890"});
  struct Case {
    const std::vector<FieldOption>& codes;
    const char* value;
    uint8_t defaultIndex, count, expected;
  };
  // Positions count from 1, and the default comes back when no code matches. With a count of 7 the
  // eighth speed "115200" is not looked at, which gives 4. The 11 characters of "12345678901" are
  // cut to ten before comparing and then equal the fourth code.
  const Case cases[] = {
      {speeds, "9600", 4, 8, 4},
      {speeds, "115200", 4, 8, 8},
      {speeds, "14400", 4, 8, 4},
      {speeds, "300", 2, 8, 1},
      {speeds, "115200", 4, 7, 4},         // beyond the count
      {speeds, "9600 ", 1, 8, 1},          // letter for letter
      {repeated, "a", 2, 4, 2},            // case counts
      {repeated, "A", 2, 4, 3},            // the last equal one wins
      {repeated, "12345678901", 1, 4, 4},  // the value is cut to 10 characters
      {repeated, "", 3, 4, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindOption(c.codes.data(), View(c.value), c.defaultIndex, c.count), c.expected)
        << '"' << c.value << '"';
  }
}

TEST(FormConversionTest, HexByteValueOfUpToTwoDigits) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"", 0}, {"A", 10}, {"7", 7}, {"80", 128}, {"FF", 255}, {"0F", 15}, {"1C", 0x1C},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(HexByteValue(View(text)), value) << text;
}

TEST(FormConversionTest, DecimalTextAndBack) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},
      {8, "8"},
      {9600, "9600"},
      {115200, "115200"},
      {-1, "-1"},
      {-32768, "-32768"},
      {std::numeric_limits<int32_t>::max(), "2147483647"},
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
  };
  for (const auto& [number, text] : cases) {
    // Eleven cells are just enough for the longest number, "-2147483648".
    const BoundedString<11> written = DecimalText(number);
    EXPECT_EQ(std::string(written.cells, written.length), text);
    EXPECT_EQ(DecimalNumber(View(text)), number) << text;
  }
  // A text that is not a number as a whole gives 0: a sign alone, a trailing letter or a blank on
  // either side is enough, and no leading part such as the 12 of "12a" is kept.
  for (const char* invalid : {"", "-", "+", "12a", " 1", "1 "}) {
    EXPECT_EQ(DecimalNumber(View(invalid)), 0) << '"' << invalid << '"';
  }
  EXPECT_EQ(DecimalNumber(View("+20")), 20);
}

}  // namespace
