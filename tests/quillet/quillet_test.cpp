// Quillet on the simulated PC: through a resident ZORTSR, against doubles of its answer, and on
// its own with the exact bytes it sends to COM1.
#include "quillet/quillet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/resident_identity.h"
#include "devices/lcd_double.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "tests/pictures.h"
#include "tests/zortsr/display_path.h"
#include "zortsr/zortsr.h"

namespace {

using pictures::LcdRowIs;
using Bytes = std::vector<uint8_t>;

const std::string kLineCodes[4] = {"B", "A", "TNN", "TSB"};
const std::string kNotConfigured = "  Warning: LCD Not Configured!\r\n";
const std::string kTooOld =
    "  Warning: TSR loaded, but is too old to support this version of Quillet!\r\n";

// `text` must not be longer than `width`: the difference is unsigned and would wrap round to a
// huge count. A text of exactly `width` characters comes back unchanged.
std::string Padded(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Takes the left side by value and appends to that copy, so expected streams can be written as
// sums of their parts without altering the constants.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every byte that leaves COM1, and the line settings last programmed.
struct LineRecorder : sim::SerialLine {
  void OnByteTransmitted(uint8_t byte) override { bytes.push_back(byte); }
  // Each report replaces the one before, the report at attaching included, so after a run these
  // hold the settings Quillet programmed last, if it programmed any.
  void OnLineSettings(uint32_t lineBaud, uint8_t lineControl) override {
    baud = lineBaud;
    lcr = lineControl;
  }
  Bytes bytes;
  uint32_t baud = 0;
  uint8_t lcr = 0;
};

// Runs Quillet and gives the last bytes time to leave the UART.
uint8_t RunQuillet(sim::Machine& pc, const std::string& commandLine) {
  const uint8_t code = pc.Run<Quillet>(commandLine);
  // At 9600 baud with 8N1 a character takes about 1.04 ms, so this covers some 19 characters, more
  // than a 16-byte FIFO and the shifter hold.
  pc.Advance(20 * sim::kMillisecond);
  return code;
}

// ---- Through a resident ZORTSR ----

struct ResidentCase {
  // Becomes part of the GoogleTest test name, so it must be unique in its list and hold only
  // letters, digits or underscores.
  const char* name;
  int width, height;
  std::string commandLine;
  std::vector<std::string> rows;  // what the LCD shows afterwards, before padding
};

// GoogleTest finds this function by the parameter's type and uses it in failure messages, which
// would otherwise show the struct as raw bytes.
void PrintTo(const ResidentCase& c, std::ostream* out) {
  *out << c.name << ": " << c.width << "x" << c.height << " LCD, "
       << testing::PrintToString(c.commandLine);
}

class ThroughZortsr : public testing::TestWithParam<ResidentCase> {};

TEST_P(ThroughZortsr, LinesLandOnTheRowsTheResidentLcdHas) {
  const ResidentCase& c = GetParam();
  sim::Machine pc;
  dev::FeLcd lcd(c.width, c.height);
  pc.Uart(1).Attach(&lcd);
  pc.Dos().Files().Put("ZOR.INI", test::ZorIni(c.width, c.height, kLineCodes));
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  ASSERT_NE(pc.ResidentInstance<Zortsr>(), nullptr);
  pc.Advance(200 * sim::kMillisecond);  // the start-up's LCD commands leave the transmit ring
  pc.Console().ClearTranscript();
  // ZORTSR's own start-up may have sent such commands already, so only the difference across
  // Quillet's run counts.
  const uint64_t gotosBefore = lcd.CommandsReceived(dev::LcdAction::kGotoColumnRow);
  // The direct path would be told apart by a second hide-cursor command.
  const uint64_t hidesBefore = lcd.CommandsReceived(dev::LcdAction::kBlockCursorOff);

  EXPECT_EQ(RunQuillet(pc, c.commandLine), 0);
  pc.Advance(200 * sim::kMillisecond);  // the resident program sends what the calls queued

  EXPECT_EQ(pc.Console().Transcript(), "") << "nothing is printed on success";
  for (int row = 1; row <= c.height; ++row) {
    // Rows without a text are expected blank and not skipped, which proves that the display was
    // cleared.
    const std::string shown = size_t(row) <= c.rows.size() ? c.rows[size_t(row) - 1] : "";
    EXPECT_TRUE(LcdRowIs(lcd, row, Padded(shown, size_t(c.width))));
  }
  // Rows without a parameter still get their goto: "only" on a four-row LCD makes four. Two rows
  // limit it to two, and six rows still get no more than four.
  const uint64_t rowsWritten = c.height < 4 ? uint64_t(c.height) : 4u;
  EXPECT_EQ(lcd.CommandsReceived(dev::LcdAction::kGotoColumnRow) - gotosBefore, rowsWritten);
  EXPECT_EQ(lcd.CommandsReceived(dev::LcdAction::kBlockCursorOff), hidesBefore);
}

// 45 different characters, so the place of a cut can be seen: the first 40 end in "D".
const std::string k45 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHI";

// In the first case "_" turns into a blank, "/?" is plain text because it isn't the first
// parameter, and the fifth parameter is dropped.
INSTANTIATE_TEST_SUITE_P(
    Lcds, ThroughZortsr,
    testing::Values(ResidentCase{"FourRowsFiveParameters",
                                 20,
                                 4,
                                 "Two_words /? third fourth fifth",
                                 {"Two words", "/?", "third", "fourth"}},
                    ResidentCase{"LongLineCutToForty", 40, 4, k45 + " x", {k45.substr(0, 40), "x"}},
                    ResidentCase{
                        "TwoRowsShowTwoLines", 20, 2, "one two three four", {"one", "two"}},
                    ResidentCase{"SixRowsGetFourLines", 20, 6, "a b c d", {"a", "b", "c", "d"}},
                    ResidentCase{"FewerLinesThanRows", 20, 4, "only", {"only"}}),
    [](const testing::TestParamInfo<ResidentCase>& info) { return std::string(info.param.name); });

// ---- Against a double of the resident program's answers ----

// A resident program that answers the identification query with a chosen word and version and
// notes every control call it gets, with the text a WriteLcdText call points at.
struct ResidentDouble {
  struct Call {
    uint16_t ax, dx;
    std::string text;
  };

  uint16_t answerWord = kZortsrAnswerWord;
  uint8_t major = 3;
  uint8_t minor = 0;
  uint16_t lcdSize = 0x0414;  // DL = 20 columns, DH = 4 rows
  int queries = 0;
  // Null until the test sets it after the program has gone resident; calls made before that are
  // not logged.
  std::vector<Call>* calls = nullptr;  // the test's log
  FarPtr previousVideo{0, 0};

  // Interrupt 10h is also the video BIOS, so only the exact pair of AX and BX is answered here.
  // Everything else goes to the previous handler with its registers as they came, which keeps
  // ordinary screen output working.
  static void Video(void* self, Regs& regs) {
    auto& me = *static_cast<ResidentDouble*>(self);
    if (regs.ax != kIdentifyFunction || regs.bx != kZortsrQueryWord) {
      PcCallAsInterrupt(me.previousVideo, regs);
      return;
    }
    ++me.queries;
    regs.cx = me.answerWord;
    regs.dx = MakeWord(me.major, me.minor);
  }
  static void Control(void* self, Regs& regs) {
    auto& me = *static_cast<ResidentDouble*>(self);
    // Takes DX before kGetLcdSize overwrites it with the answer, so the log holds what the caller
    // passed in.
    Call call{regs.ax, regs.dx, ""};
    if (regs.ax == kWriteLcdText) {
      // CX:DX points at a length byte followed by the characters. They are copied now, because the
      // caller may reuse its buffer before the test reads the log.
      const uint8_t length = PcPeekByte(regs.cx, regs.dx);
      for (uint8_t i = 1; i <= length; ++i) {
        call.text += char(PcPeekByte(regs.cx, uint16_t(regs.dx + i)));
      }
    }
    if (regs.ax == kGetLcdSize) regs.dx = me.lcdSize;
    if (me.calls != nullptr) me.calls->push_back(call);
  }
  void Main() {
    // Has to be saved before the vector is replaced; otherwise Video would pass foreign calls on
    // to itself.
    previousVideo = PcGetVector(0x10);
    PcSetVector(0x10, PcHandlerEntry(&Video, this));
    PcSetVector(kControlVector, PcHandlerEntry(&Control, this));
    // Staying resident keeps this object in place, which both handlers need for their `self`
    // pointer and the test needs to reach it through ResidentInstance.
    PcKeepResident(0, 0xFFFF);
  }
};

// A complete section for a 20x4 display counted from 1. With XYOFFSET=0 the goto is FE 47 followed
// by a column byte and a row byte.
const std::string kDirectIni =
    "[LCD]\r\nNAME=Display1\r\nBAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\nX=20\r\nY=4\r\n"
    "STARTX=1\r\nSTARTY=1\r\nCLRSCR=FE58\r\nHIDECURSOR=FE54FE4B\r\nGOTOXY=FE47\r\nXYOFFSET=0\r\n";

struct AnswerCase {
  const char* name;
  uint16_t answerWord;
  uint8_t major, minor;
  bool controlSegmentZero;  // the 0F6h vector is left pointing into segment 0
  uint16_t lcdSize;
  bool resident;      // the lines go through the control interrupt
  bool tooOld;        // the version warning is printed
  bool askedForSize;  // GetLcdSize is called
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name << ": answer " << std::hex << std::uppercase << c.answerWord << "h, version "
       << std::dec << int(c.major) << "." << int(c.minor);
}

class ResidentAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(ResidentAnswer, DecidesBetweenTheControlInterruptAndTheDirectPath) {
  const AnswerCase& c = GetParam();
  sim::Machine pc;
  dev::FeLcd lcd(20, 4);
  // A real display double on port 1 shows which path was taken: it receives nothing when the
  // control interrupt is used and shows the text when Quillet writes directly.
  pc.Uart(1).Attach(&lcd);
  pc.Dos().Files().Put("ZOR.INI", kDirectIni);
  ASSERT_EQ(pc.Run<ResidentDouble>(""), 0);
  // The machine creates the program object itself, so the answers can only be set once it is
  // resident, and before Quillet asks.
  ResidentDouble& tsr = *pc.ResidentInstance<ResidentDouble>();
  std::vector<ResidentDouble::Call> calls;
  tsr.calls = &calls;
  tsr.answerWord = c.answerWord;
  tsr.major = c.major;
  tsr.minor = c.minor;
  tsr.lcdSize = c.lcdSize;
  // The offset stays nonzero, so it is the zero segment alone that makes the vector count as
  // unset.
  if (c.controlSegmentZero) pc.SetVector(kControlVector, FarPtr{0x0100, 0x0000});

  EXPECT_EQ(RunQuillet(pc, "Hi_there second third"), 0);

  EXPECT_EQ(tsr.queries, 1);
  EXPECT_EQ(pc.Console().Transcript(), c.tooOld ? kTooOld : "");
  if (c.resident) {
    const uint16_t rows = HighByte(c.lcdSize);
    // One size query, one clear, then a goto and a write for each row: 10 calls for 4 rows and 6
    // for 2.
    ASSERT_EQ(calls.size(), 2u + 2u * rows);
    EXPECT_EQ(calls[0].ax, kGetLcdSize);
    EXPECT_EQ(calls[1].ax, kClearLcd);
    // The unused fourth line is still written, as a text of length 0.
    const std::string lines[4] = {"Hi there", "second", "third", ""};
    for (uint16_t row = 1; row <= rows; ++row) {
      // The first two calls are the size and the clear, so row 1 has entries 2 and 3, and row 2
      // has 4 and 5.
      const ResidentDouble::Call& go = calls[2 * row];
      const ResidentDouble::Call& write = calls[2 * row + 1];
      EXPECT_EQ(go.ax, kGotoLcd);
      EXPECT_EQ(go.dx, MakeWord(uint8_t(row), 1)) << "DH = row, DL = column 1";
      EXPECT_EQ(write.ax, kWriteLcdText);
      EXPECT_EQ(write.text, lines[row - 1]) << "CX:DX points at the line, length first";
    }
    EXPECT_EQ(lcd.BytesReceived(), 0u) << "Quillet left port 1 alone";
    return;
  }
  // The direct path may follow a size query, as when the resident program reports no LCD, but no
  // clear, goto or write may have gone through the interrupt.
  ASSERT_EQ(calls.size(), c.askedForSize ? 1u : 0u);
  if (c.askedForSize) {
    EXPECT_EQ(calls[0].ax, kGetLcdSize);
  }
  EXPECT_TRUE(LcdRowIs(lcd, 1, Padded("Hi there", 20)));
  EXPECT_TRUE(LcdRowIs(lcd, 3, Padded("third", 20)));
}

// Version 2.99 counts as 299 and is refused with a warning, yet the text still reaches the LCD
// directly. A size of 0 also leads to the direct path, but without a warning.
INSTANTIATE_TEST_SUITE_P(
    Answers, ResidentAnswer,
    testing::Values(
        AnswerCase{"Version300", kZortsrAnswerWord, 3, 0, false, 0x0414, true, false, true},
        AnswerCase{"Version299", kZortsrAnswerWord, 2, 99, false, 0x0414, false, true, false},
        // DL + 100 x DH: 2 and 100 make 300 as well.
        AnswerCase{"Major2Minor100", kZortsrAnswerWord, 2, 100, false, 0x0214, true, false, true},
        AnswerCase{"ControlVectorSegmentZero", kZortsrAnswerWord, 3, 0, true, 0x0414, false, false,
                   false},
        AnswerCase{"OtherAnswerWord", kFrameworkAnswerWord, 3, 0, false, 0x0414, false, false,
                   false},
        AnswerCase{"ResidentWithoutLcd", kZortsrAnswerWord, 3, 0, false, 0x0000, false, false,
                   true}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(QuilletHelp, ShowsTheHelpScreenAndTouchesNothingElse) {
  const std::string help =
      "\r\nQuillet Version 3.00 for DOS\r\n"
      " Command line utility for writing text to the LCD display\r\n\r\n"
      " Quillet [line1] [line2] [line3] [line4] [/?]\r\n"
      "  Displays up to 4 lines of text on an LCD display\r\n"
      "  It can be used stand-alone, or it can use ZORTSR to write to the LCD.\r\n"
      "  Enter up to four line-parameters.\r\n"
      "  Use the _ character to write spaces to the LCD.\r\n\r\n"
      "  /?          Displays this help screen.\r\n\r\n";
  for (const std::string commandLine : {"/?", "/? more words"}) {
    sim::Machine pc;
    LineRecorder line;
    pc.Uart(1).Attach(&line);
    pc.Dos().Files().Put("ZOR.INI", kDirectIni);
    // The double is resident and the ini file is valid, so both paths are open to Quillet and an
    // untouched port or query count really comes from "/?".
    ASSERT_EQ(pc.Run<ResidentDouble>(""), 0);
    const uint8_t lcrBefore = pc.Uart(1).Lcr();

    EXPECT_EQ(RunQuillet(pc, commandLine), 0);

    EXPECT_EQ(pc.Console().Transcript(), help) << commandLine;
    EXPECT_EQ(pc.ResidentInstance<ResidentDouble>()->queries, 0) << "no identification query";
    EXPECT_TRUE(line.bytes.empty());
    EXPECT_EQ(pc.Uart(1).Lcr(), lcrBefore) << "port 1 was not set up";
  }
}

// ---- The direct path ----

struct DirectCase {
  const char* name;
  std::string ini;
  std::string commandLine;
  uint32_t baud;
  uint8_t lcr;
  Bytes bytes;
};

void PrintTo(const DirectCase& c, std::ostream* out) {
  *out << c.name << ": " << testing::PrintToString(c.commandLine);
}

class DirectPath : public testing::TestWithParam<DirectCase> {};

TEST_P(DirectPath, SendsClearHideThenEachRowsGotoAndItsText) {
  const DirectCase& c = GetParam();
  sim::Machine pc;
  LineRecorder line;
  pc.Uart(1).Attach(&line);
  pc.Dos().Files().Put("zor.ini", c.ini);
  // Vector 0x0C belongs to IRQ 4, the line of COM1. It is noted before the run so that the test
  // can tell whether Quillet put it back.
  const FarPtr irqVector = pc.GetVector(0x0C);

  EXPECT_EQ(RunQuillet(pc, c.commandLine), 0);

  EXPECT_EQ(pc.Console().Transcript(), "");
  // The whole stream is compared, so an extra, missing or reordered byte anywhere fails.
  EXPECT_EQ(line.bytes, c.bytes);
  EXPECT_EQ(line.baud, c.baud);
  EXPECT_EQ(line.lcr, c.lcr);
  EXPECT_EQ(pc.GetVector(0x0C), irqVector) << "port 1 deactivated: its IRQ 4 vector is back";
  EXPECT_EQ(pc.Uart(1).Ier(), 0) << "and its interrupts are off";
}

// With a nonzero offset the position is a single byte. In the second case row 1 counted from 0
// gives 1 x 20 + 0 + 128 = 148, or 0x94. In the third the second line gives 2 x 40 + 1 + 200 =
// 281, which wraps to 25, or 0x19; having no GOTOXY, it sends the address byte alone. LCR 0x1E
// stands for 7 data bits, even parity and 2 stop bits.
INSTANTIATE_TEST_SUITE_P(
    GotoForms, DirectPath,
    testing::Values(
        // Column and row bytes; a line longer than the LCD is sent whole; the rows without a
        // parameter get their goto and no text.
        DirectCase{"ColumnRowBytes", kDirectIni, "Two_words " + k45, 9600, 0x03,
                   Bytes{0xFE, 0x58, 0xFE, 0x54, 0xFE, 0x4B} + Bytes{0xFE, 0x47, 1, 1} +
                       BytesOf("Two words") + Bytes{0xFE, 0x47, 1, 2} + BytesOf(k45) +
                       Bytes{0xFE, 0x47, 1, 3, 0xFE, 0x47, 1, 4}},
        // One address byte, row x 20 + column + 128 from 0; six rows get four lines.
        DirectCase{"OffsetByte",
                   "[lcd] ; main "
                   "display\r\nNAME=\r\nBAUD=19200\r\nLENGTH=7\r\nPARITY=E\r\nSTOP=2\r\nX=20\r\n"
                   "Y=6\r\nSTARTX=0\r\nSTARTY=0\r\nCLRSCR=0C\r\nHIDECURSOR=1B4B\r\n"
                   "GOTOXY=1B\r\nXYOFFSET=128\r\n[LCDCFG]\r\nLINE1=B\r\n",
                   "a b c d e", 19200, 0x1E,
                   Bytes{0x0C, 0x1B, 0x4B, 0x1B, 0x80, 'a', 0x1B, 0x94, 'b', 0x1B, 0xA8, 'c', 0x1B,
                         0xBC, 'd'}},
        // Sums above 255 wrap: rows 2 to 4 of a 40-column LCD counted from 1 with offset 200.
        DirectCase{"OffsetByteWraps",
                   "[LCD]\r\nNAME=Wide\r\nBAUD=115200\r\nLENGTH=8\r\nPARITY=O\r\nSTOP=1\r\nX=40\r\n"
                   "Y=4\r\nSTARTX=1\r\nSTARTY=1\r\nXYOFFSET=200\r\n",
                   "w x y z", 115200, 0x0B, Bytes{0xF1, 'w', 0x19, 'x', 0x41, 'y', 0x69, 'z'}}),
    [](const testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

// ---- The zor.ini reader ----

// The clear and hide-cursor commands a single LCD line yields, seen on the wire before the goto.
struct CommandLengthCase {
  std::string line;
  Bytes clear;
  Bytes hide;
};

void PrintTo(const CommandLengthCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.line);
}

class CommandLengths : public testing::TestWithParam<CommandLengthCase> {};

TEST_P(CommandLengths, TakeOnlyTheHexPairsTheLineLengthAllows) {
  const CommandLengthCase& c = GetParam();
  sim::Machine pc;
  LineRecorder line;
  pc.Uart(1).Attach(&line);
  // The line comes first: the first line of a key is the one that counts.
  pc.Dos().Files().Put("zor.ini",
                       "[LCD]\r\n" + c.line +
                           "\r\nNAME=Test\r\nBAUD=9600\r\nLENGTH=8\r\nSTOP=1\r\nX=20\r\n"
                           "Y=1\r\nSTARTX=1\r\nSTARTY=1\r\nGOTOXY=FE47\r\nCLRSCR=FE58\r\n"
                           "HIDECURSOR=FE54FE4B\r\n");

  EXPECT_EQ(RunQuillet(pc, "Hi"), 0);

  // Y=1 leaves a single goto, and without an XYOFFSET line it takes the form with separate column
  // and row bytes.
  const Bytes gotoAndText = {0xFE, 0x47, 1, 1, 'H', 'i'};
  // Clear and hide come first and have no separators, so the expected parts just follow one
  // another; an empty part means that the command was left out.
  EXPECT_EQ(line.bytes, c.clear + c.hide + gotoAndText) << c.line;
}

const Bytes kFeClear = {0xFE, 0x58};
const Bytes kFeHide = {0xFE, 0x54, 0xFE, 0x4B};

// The two commands treat odd lengths differently. HIDECURSOR keeps the whole pairs before the
// stray digit, so FE5 sends FE, but nine digits give only three bytes. CLRSCR sends something for
// two or four digits here and nothing at all for three or six.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLengths,
    testing::Values(CommandLengthCase{"HIDECURSOR=F", kFeClear, {}},
                    CommandLengthCase{"HIDECURSOR=FE", kFeClear, {0xFE}},
                    CommandLengthCase{"HIDECURSOR=FE5", kFeClear, {0xFE}},
                    CommandLengthCase{"HIDECURSOR=FE54", kFeClear, {0xFE, 0x54}},
                    CommandLengthCase{"HIDECURSOR=FE54FE", kFeClear, {0xFE, 0x54, 0xFE}},
                    CommandLengthCase{"HIDECURSOR=FE54FE4B", kFeClear, kFeHide},
                    CommandLengthCase{"HIDECURSOR=FE54FE4B0", kFeClear, {0xFE, 0x54, 0xFE}},
                    // No value: nothing is sent, and the key's later line does not count.
                    CommandLengthCase{"HIDECURSOR=", kFeClear, {}},
                    CommandLengthCase{"CLRSCR=FE5", {}, kFeHide},
                    CommandLengthCase{"CLRSCR=0C", {0x0C}, kFeHide},
                    CommandLengthCase{"CLRSCR=FE58FE", {}, kFeHide},
                    // Key names are found in any letter case, blanks around them count.
                    CommandLengthCase{"clrscr=0C", {0x0C}, kFeHide},
                    CommandLengthCase{" CLRSCR=0C", kFeClear, kFeHide},
                    CommandLengthCase{"CLRSCR =0C", kFeClear, kFeHide}));

// Files and sections that leave the LCD not configured: a warning, and port 1 is never set up.
struct NotConfiguredCase {
  const char* name;
  std::string ini;  // empty: no zor.ini at all
};

void PrintTo(const NotConfiguredCase& c, std::ostream* out) {
  *out << c.name;
}

class NotConfigured : public testing::TestWithParam<NotConfiguredCase> {};

TEST_P(NotConfigured, WarnsAndLeavesPortOneAlone) {
  const NotConfiguredCase& c = GetParam();
  sim::Machine pc;
  LineRecorder line;
  pc.Uart(1).Attach(&line);
  if (!c.ini.empty()) pc.Dos().Files().Put("ZOR.INI", c.ini);
  // LCR is compared as well as the bytes sent, because a port could be set up without anything
  // being transmitted.
  const uint8_t lcrBefore = pc.Uart(1).Lcr();

  EXPECT_EQ(RunQuillet(pc, "Hello"), 0);

  EXPECT_EQ(pc.Console().Transcript(), kNotConfigured);
  EXPECT_TRUE(line.bytes.empty());
  EXPECT_EQ(pc.Uart(1).Lcr(), lcrBefore);
}

// Valid settings throughout, so the cases that use them can fail only because of the name or the
// section.
const std::string kSerialLines = "BAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\nX=20\r\nY=4\r\n";

// Only the first [LCD] section counts, so a good second one doesn't help, and a NAME under
// [GAMEPAD] isn't borrowed. The last three cases have a valid name but a baud rate, data length or
// stop bit count that isn't accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, NotConfigured,
    testing::Values(
        NotConfiguredCase{"NoZorIni", ""},
        NotConfiguredCase{"NameNone", "[LCD]\r\nNAME=NONE\r\n" + kSerialLines},
        NotConfiguredCase{"NameNonexistent", "[LCD]\r\nNAME=NONEXISTENT\r\n" + kSerialLines},
        NotConfiguredCase{"NoNameLine", "[LCD]\r\n" + kSerialLines},
        NotConfiguredCase{"BlanksInsideTheBrackets", "[ LCD ]\r\nNAME=Display1\r\n" + kSerialLines},
        NotConfiguredCase{"LeftoverSecondSection",
                          "[LCD]\r\nNAME=NONE\r\n[LCD]\r\nNAME=Display1\r\n" + kSerialLines},
        NotConfiguredCase{"NameInAnotherSection",
                          "[LCD]\r\n" + kSerialLines + "[GAMEPAD]\r\nNAME=Pad\r\n"},
        NotConfiguredCase{"NoBaudRate",
                          "[LCD]\r\nNAME=Display1\r\nBAUD=14400\r\nLENGTH=8\r\nSTOP=1\r\n"},
        NotConfiguredCase{"NoDataBits",
                          "[LCD]\r\nNAME=Display1\r\nBAUD=9600\r\nLENGTH=9\r\nSTOP=1\r\n"},
        NotConfiguredCase{"NoStopBits",
                          "[LCD]\r\nNAME=Display1\r\nBAUD=9600\r\nLENGTH=8\r\nSTOP=3\r\n"}),
    [](const testing::TestParamInfo<NotConfiguredCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
