// The script parser: good lines become steps, a bad line is named with what is wrong with it.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/script.h"

namespace {

using zorpc::LineDevice;
using zorpc::Step;

// COM1 an LCD, COM2 a gamepad adapter, COM3 and COM4 switch boxes.
zorpc::LineBindings TestBindings() {
  // Index 0 is COM1. Two switch boxes are bound so that a switch step must name its port, while
  // the single LCD and the single gamepad can be found without one.
  return {zorpc::BoundTo(LineDevice::kFeLcd), zorpc::BoundTo(LineDevice::kGamepad),
          zorpc::BoundTo(LineDevice::kSwitchBox), zorpc::BoundTo(LineDevice::kSwitchBox)};
}

// Bindings are needed at parse time, because a step's port and whether its device exists are
// settled here. A bad line comes out as a ScriptError.
zorpc::Script Parse(const std::string& text, zorpc::LineBindings bindings = TestBindings()) {
  std::istringstream in(text);
  return zorpc::ParseScript(in, bindings);
}

TEST(ScriptParser, LinesBecomeSteps) {
  const zorpc::Script script = Parse(
      "# a comment, then a blank line\n"
      "\n"
      "type Esc \"ab\" KP8 0x1C0D  # a comment\n"
      "  run PINSTAT 3 /E  \n"
      "press COM2 Play Left\n"
      "release all\n"
      "switch COM4 8 closed\n"
      "wait 250ms\n"
      "screen 3-7\n"
      "lcd\n"
      "file zor.ini\n");
  ASSERT_EQ(script.size(), 9u);
  EXPECT_EQ(script[0].kind, Step::kType);
  EXPECT_EQ(script[0].line, 3);
  // Quoted text gives one word per character, so "ab" becomes 0x1E61 and 0x3062 between the named
  // keys, and a word given in hex passes through unchanged.
  EXPECT_EQ(script[0].keys, (std::vector<uint16_t>{0x011B, 0x1E61, 0x3062, 0x4838, 0x1C0D}));
  EXPECT_EQ(script[1].kind, Step::kRun);
  EXPECT_EQ(script[1].text, "PINSTAT 3 /E");
  // Ports in steps count from 1, unlike the indexes of the bindings.
  EXPECT_EQ(script[2].port, 2);
  ASSERT_EQ(script[2].controls.size(), 2u);
  EXPECT_EQ(script[2].controls[0].button, dev::PadButton::kPlay);
  EXPECT_EQ(script[2].controls[1].x, dev::StickX::kLeft);
  EXPECT_TRUE(script[3].controls.empty());  // all
  EXPECT_EQ(script[4].port, 4);
  // The script names pin 8 by its number, which is CTS; the name and the number lead to the same
  // pin.
  EXPECT_EQ(script[4].pin, dev::SwitchPin::kCts);
  EXPECT_TRUE(script[4].closed);
  EXPECT_EQ(script[5].duration, 250 * sim::kMillisecond);
  EXPECT_EQ(script[6].firstRow, 3);
  EXPECT_EQ(script[6].lastRow, 7);
  // The line is just "lcd", so the port comes from the bindings, where COM1 is the one with an
  // LCD.
  EXPECT_EQ(script[7].port, 1);
  EXPECT_EQ(script[8].text, "zor.ini");
  EXPECT_EQ(script[8].line, 11);
}

// The lines between become the body of the start step, and "end" itself makes no step. The script
// therefore has two steps, the first with a body of three.
TEST(ScriptParser, LinesBetweenStartAndEndHappenInTheRun) {
  const zorpc::Script script = Parse(
      "start ZORCFG\n"
      "wait 1s\n"
      "screen\n"
      "type Esc\n"
      "end\n"
      "file ZOR.INI\n");
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0].kind, Step::kStart);
  ASSERT_EQ(script[0].body.size(), 3u);
  EXPECT_EQ(script[0].body[0].kind, Step::kWait);
  // Lines in a body are numbered from the top of the script, not from the start line, so errors
  // inside a run point to the right place.
  EXPECT_EQ(script[0].body[2].line, 4);
  EXPECT_EQ(script[1].kind, Step::kFile);
}

TEST(ScriptParser, NamesInAnyLetterCaseEscapesAndLineEnds) {
  // The string holds C++ escapes on top of the script's own: the first line reads TYPE "a\"b\\"
  // esc, where the script's backslash makes the next quote or backslash a plain character. Line
  // ends are mixed, and the last line has none.
  const zorpc::ParsedScript parsed = zorpc::ParseScriptText(
      "TYPE \"a\\\"b\\\\\" esc\r\n"
      "Press com2 PLAY down\r\n"
      "RELEASE ALL\n"
      "Switch com4 dcd OPEN\n"
      "Screen 2-2 ATTRIBUTES\n"
      "INT f6 Al=1f\n"
      "\techo  the last line, without a line end  ",
      TestBindings());
  // ParseScriptText reports a bad line as a value instead of throwing, so the fault is checked
  // before the steps are looked at.
  ASSERT_FALSE(parsed.fault.has_value()) << parsed.fault->what;
  const zorpc::Script& script = parsed.script;
  ASSERT_EQ(script.size(), 7u);
  // a, ", b, \ and Esc.
  EXPECT_EQ(script[0].keys, (std::vector<uint16_t>{0x1E61, 0x2822, 0x3062, 0x2B5C, 0x011B}));
  EXPECT_EQ(script[1].port, 2);
  ASSERT_EQ(script[1].controls.size(), 2u);
  EXPECT_EQ(script[1].controls[0].button, dev::PadButton::kPlay);
  EXPECT_EQ(script[1].controls[1].y, dev::StickY::kDown);
  EXPECT_EQ(script[2].kind, Step::kRelease);
  EXPECT_TRUE(script[2].controls.empty());
  EXPECT_EQ(script[3].port, 4);
  EXPECT_FALSE(script[3].closed);
  EXPECT_TRUE(script[4].attributes);
  EXPECT_EQ(script[4].firstRow, 2);
  EXPECT_EQ(script[4].lastRow, 2);
  // Setting AL alone leaves the high half zero, so AL=1f gives AX 001F.
  EXPECT_EQ(script[5].regs.ax, 0x001F);
  EXPECT_EQ(script[6].kind, Step::kEcho);
  // Blanks before and after the echoed text are dropped, while the blanks within it stay.
  EXPECT_EQ(script[6].text, "the last line, without a line end");
  EXPECT_EQ(script[6].line, 7);
}

TEST(ScriptParser, ACommandIsTheWholeFirstWordUpToABlank) {
  zorpc::LineBindings bindings = TestBindings();
  // wait-peer needs a port that listens on TCP, so COM4 is bound to one here in place of its
  // switch box.
  bindings[3] = zorpc::BoundTo(LineDevice::kTcpListen);
  const zorpc::ParsedScript parsed =
      zorpc::ParseScriptText("Player-Keys\nOUTPUT\traw\nWait-Peer COM4\necho\tx\n", bindings);
  ASSERT_FALSE(parsed.fault.has_value()) << parsed.fault->what;
  ASSERT_EQ(parsed.script.size(), 4u);
  EXPECT_EQ(parsed.script[0].kind, Step::kPlayerKeys);
  EXPECT_EQ(parsed.script[1].kind, Step::kOutput);
  EXPECT_TRUE(parsed.script[1].raw);
  EXPECT_EQ(parsed.script[2].kind, Step::kWaitPeer);
  EXPECT_EQ(parsed.script[2].port, 4);
  EXPECT_EQ(parsed.script[3].text, "x");

  // A known name with something more, even a character that reads as nothing, is no command;
  // a long one is named whole.
  const struct {
    // These are std::string and not char pointers so that a zero byte can stand inside. "echo",
    // the zero byte, a blank, x and the line end are 8 bytes, hence the explicit lengths. The
    // expected messages also show that the name is reported in lower case.
    std::string text, what;
  } kUnknown[] = {
      {"wait-peers\n", "unknown command 'wait-peers'"},
      {"ech\n", "unknown command 'ech'"},
      {std::string("echo\0 x\n", 8), std::string("unknown command 'echo\0'", 23)},
      {"echo\r x\n", "unknown command 'echo\r'"},
      {"Lcd-LCD-lcd-LCD-lcd COM1\n", "unknown command 'lcd-lcd-lcd-lcd-lcd'"},
  };
  for (const auto& each : kUnknown) {
    const zorpc::ParsedScript bad = zorpc::ParseScriptText(each.text, bindings);
    ASSERT_TRUE(bad.fault.has_value()) << each.text;
    EXPECT_EQ(bad.fault->what, each.what);
  }
}

// A duration is a whole number directly followed by its unit. A missing number or unit, a blank
// between them, a sign, a fraction or an unknown unit gives no value instead of an exception.
TEST(ScriptParser, DurationsHaveAUnit) {
  EXPECT_EQ(zorpc::ParseDuration("2s"), 2 * sim::kSecond);
  EXPECT_EQ(zorpc::ParseDuration("15us"), 15 * sim::kMicrosecond);
  for (const char* bad : {"2", "s", "2 s", "-1s", "1.5s", "3min", ""}) {
    EXPECT_FALSE(zorpc::ParseDuration(bad).has_value()) << bad;
  }
}

TEST(ScriptParser, TheMachineLookingCommands) {
  const zorpc::Script script = Parse(
      "line\n"
      "line com3\n"
      "int F6 AX=0010 dl=80 DH=1 es=B800\n"
      "traffic COM2\n"
      "screen 4 attributes\n"
      "output raw\n"
      "player-keys\n");
  ASSERT_EQ(script.size(), 7u);
  EXPECT_EQ(script[0].kind, Step::kLine);
  EXPECT_EQ(script[0].port, 0);  // every port
  EXPECT_EQ(script[1].port, 3);
  EXPECT_EQ(script[2].kind, Step::kInt);
  EXPECT_EQ(script[2].vector, 0xF6);
  EXPECT_EQ(script[2].regs.ax, 0x0010);
  // The halves are set one by one and join in DX: DH=1 gives 01 in the high byte and dl=80 gives
  // 80 in the low one.
  EXPECT_EQ(script[2].regs.dx, 0x0180);
  EXPECT_EQ(script[2].regs.es, 0xB800);
  // A register the line does not name starts at zero, but the flags start with the interrupt flag
  // set.
  EXPECT_EQ(script[2].regs.bx, 0);
  EXPECT_EQ(script[2].regs.flags, kInterruptFlag);
  EXPECT_EQ(script[3].kind, Step::kTraffic);
  EXPECT_EQ(script[3].port, 2);
  EXPECT_TRUE(script[4].attributes);
  // A single row is stored as a range whose first and last row are the same.
  EXPECT_EQ(script[4].firstRow, 4);
  EXPECT_EQ(script[4].lastRow, 4);
  EXPECT_TRUE(script[5].raw);
  EXPECT_EQ(script[6].kind, Step::kPlayerKeys);
}

TEST(ScriptParser, DurationsLongerThanTheClockCanAddAreRefused) {
  // The limit itself is still accepted; one second or one millisecond more is refused below.
  EXPECT_EQ(zorpc::ParseDuration("1000000s"), zorpc::kLongestDuration);
  // 18446744074 s wraps around 64 bits of nanoseconds to about 0.29 s if unchecked.
  for (const char* tooLong :
       {"1000001s", "18446744074s", "1000000001ms", "99999999999999999999us"}) {
    // Too long a time throws, whereas text that is no time gives an empty optional, so the caller
    // can word the two errors differently. The last value, twenty nines, does not even fit 64 bits
    // before its unit is applied.
    EXPECT_THROW(zorpc::ParseDuration(tooLong), std::out_of_range) << tooLong;
  }
}

struct BadScript {
  const char* text;
  const char* error;  // the whole message
};

// GoogleTest finds this by argument-dependent lookup when it shows a case. PrintToString writes
// line ends as escapes, so a script of several lines stays on one.
void PrintTo(const BadScript& c, std::ostream* out) {
  *out << testing::PrintToString(c.text);
}

class BadScripts : public testing::TestWithParam<BadScript> {};

// Each case goes through both entry points, the one that throws and the one that returns a fault,
// so the two cannot drift apart in wording or line number.
TEST_P(BadScripts, TheErrorNamesTheLineAndWhatIsWrong) {
  try {
    Parse(GetParam().text);
    // FAIL leaves the test body at once, so the second half is not tried for a script that parsed.
    FAIL() << "no error for: " << GetParam().text;
  } catch (const zorpc::ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().error);
  }
  // The text form says the same, as a value, with no steps.
  const zorpc::ParsedScript parsed = zorpc::ParseScriptText(GetParam().text, TestBindings());
  ASSERT_TRUE(parsed.fault.has_value());
  // The fault keeps the line and the reason apart. Building a ScriptError from them adds the "line
  // N: " prefix, which makes the two forms comparable.
  EXPECT_EQ(std::string(zorpc::ScriptError(parsed.fault->line, parsed.fault->what).what()),
            GetParam().error);
  // Good lines before the bad one are dropped too: in "lcd\nfrobnicate 3\n" the lcd step does not
  // survive.
  EXPECT_TRUE(parsed.script.empty());
}

// Besides the wording, the rows fix which line gets the blame. A start without an end is reported
// at the start's line, and a run inside a run at the inner line, with the outer one in brackets.
// The numeric rows lie just past a limit: vector 100 and AL=100 need more than 8 bits, AX=10000
// more than 16.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScripts,
    testing::Values(
        BadScript{"lcd\nfrobnicate 3\n", "line 2: unknown command 'frobnicate'"},
        BadScript{"type Esc Escape\n", "line 1: 'Escape' is no key name (zorpc --keys lists them)"},
        BadScript{"type\n", "line 1: 'type' needs keys, such as Esc or \"abc\""},
        BadScript{"type \"abc\n", "line 1: a quoted text has no closing \""},
        BadScript{"type \"\xC3\xA9\"\n",
                  "line 1: a quoted text may hold only what a US keyboard types"},
        BadScript{"\n\nwait 5\n", "line 3: 'wait' needs one time, such as 500ms or 2s"},
        BadScript{"wait\n", "line 1: 'wait' needs one time, such as 500ms or 2s"},
        BadScript{"run\n", "line 1: 'run' needs a command line, such as PINSTAT 2 /E"},
        BadScript{"start ZORCFG\nwait 1s\n", "line 1: 'start ZORCFG' has no 'end'"},
        BadScript{"end\n", "line 1: 'end' without a 'start' before it"},
        BadScript{"start ZORCFG\nend now\n", "line 2: 'end' takes nothing after it"},
        BadScript{"start ZORCFG\nrun PINSTAT 3\nend\n",
                  "line 2: 'run' inside the run of 'ZORCFG' (line 1); end that run first"},
        BadScript{"press Jump\n",
                  "line 1: 'Jump' is no gamepad control; they are PrevTrack NextTrack Stop Play "
                  "PrevDisc NextDisc PrevDir NextDir Select Start Left Right Up Down"},
        BadScript{"press\n", "line 1: 'press' needs gamepad controls, such as Play or Left"},
        BadScript{"press COM1 Play\n", "line 1: COM1 has no gamepad adapter (COM2 has)"},
        BadScript{"switch DCD closed\n", "line 1: COM3, COM4 have a switch box; name one of them"},
        BadScript{"switch COM3 DTR closed\n",
                  "line 1: 'switch' needs a pin (DCD, DSR, CTS, RI or 1, 6, 8, 9) and open or "
                  "closed"},
        BadScript{"switch COM3 DCD shut\n",
                  "line 1: 'switch' needs a pin (DCD, DSR, CTS, RI or 1, 6, 8, 9) and open or "
                  "closed"},
        BadScript{"screen 0\n",
                  "line 1: 'screen' takes rows such as 5 or 3-7, from 1 to 50, and 'attributes'"},
        BadScript{"screen 9-3\n",
                  "line 1: 'screen' takes rows such as 5 or 3-7, from 1 to 50, and 'attributes'"},
        BadScript{"lcd 2\n", "line 1: '2' is not expected here"},
        BadScript{"file\n", "line 1: 'file' needs one file name of C:"},
        BadScript{"output now\n", "line 1: 'output' takes nothing or 'raw' (the bytes as written)"},
        BadScript{"wait 18446744074s\n",
                  "line 1: '18446744074s' is too long a time; the longest is 1000000s"},
        BadScript{"line COM5\n", "line 1: 'line' takes nothing or a port COM1 to COM4"},
        BadScript{"traffic all\n", "line 1: 'traffic' takes nothing or a port COM1 to COM4"},
        BadScript{"int\n",
                  "line 1: 'int' needs a vector in hex, such as F6, and registers such as AX=0001"},
        BadScript{"int 100\n",
                  "line 1: 'int' needs a vector in hex, such as F6, and registers such as AX=0001"},
        BadScript{"int F6 AX=10000\n",
                  "line 1: 'AX=10000' is no register in hex, such as AX=0001 or DL=80 (AX BX CX "
                  "DX SI DI BP DS ES and their halves)"},
        BadScript{"int F6 FLAGS=1\n",
                  "line 1: 'FLAGS=1' is no register in hex, such as AX=0001 or DL=80 (AX BX CX "
                  "DX SI DI BP DS ES and their halves)"},
        BadScript{"int F6 AL=100\n",
                  "line 1: 'AL=100' is no register in hex, such as AX=0001 or DL=80 (AX BX CX "
                  "DX SI DI BP DS ES and their halves)"},
        BadScript{"wait-peer\n",
                  "line 1: no serial port has a TCP port to listen on (bind one with --comN "
                  "listen:PORT)"}));

TEST(ScriptParser, ADeviceNoPortHasIsABadLine) {
  zorpc::LineBindings none{};
  try {
    Parse("echo fine\nlcd\n", none);
    FAIL();
  } catch (const zorpc::ScriptError& error) {
    // The line number is also a member of the error, so callers need not read it out of the
    // message.
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(std::string(error.what()),
              "line 2: no serial port has an LCD (bind one with --comN fe-lcd)");
  }
}

}  // namespace
