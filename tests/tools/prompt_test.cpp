// The prompt: line input from the keyboard buffer, its own commands, and program runs.
#include "tools/prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/keyboard_controller.h"
#include "tests/pictures.h"
#include "tools/key_map.h"

namespace {

using pictures::ScreenRowIs;

// Keys are typed into the machine's keyboard before the prompt reads them, so a test queues a
// whole line and then calls ReadLine or Execute. prompt_ is built from pc_ and must stay declared
// after it.
class PromptTest : public testing::Test {
 protected:
  void Type(const std::string& text) {
    // The text may hold only characters that have a key word, since the optional is dereferenced
    // directly.
    for (char c : text) pc_.Keyboard().Type(*zorpc::KeyWordForCharacter(c));
  }
  void Key(const char* name) { pc_.Keyboard().Type(*zorpc::KeyWordFor(name)); }
  // Take the transcript's size before the action and pass it here to get just what the action
  // wrote.
  std::string Written(size_t from) { return pc_.Console().Transcript().substr(from); }

  sim::Machine pc_;
  zorpc::Prompt prompt_{pc_};
};

TEST_F(PromptTest, ReadLineEchoesAndEditsAsDosDoes) {
  Type("DIX");
  Key("Backspace");
  Type("R");
  Key("GrayLeft");  // no character: ignored
  Key("Enter");
  // Measured after the keys are queued, because the echo appears when ReadLine takes them.
  const size_t start = pc_.Console().Transcript().size();
  const auto line = prompt_.ReadLine([] { return false; });
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "DIR");
  // Backspace steps back, writes a blank over the X and steps back again, and R then takes its
  // place.
  EXPECT_EQ(Written(start), "DIX\b \bR\r\n");
}

TEST_F(PromptTest, EscTakesBackTheWholeLine) {
  Type("PIN");
  Key("Esc");
  Type("CLS");
  Key("Enter");
  EXPECT_EQ(prompt_.ReadLine([] { return false; }), "CLS");
}

TEST_F(PromptTest, WaitingForALineIssuesTheIdleInterruptAndCanBeAbandoned) {
  const uint64_t idleBefore = pc_.Dos().IdleCalls();
  const sim::Nanos start = pc_.Now();
  // The callback is asked during the wait, and returning true gives up the line. Time here is the
  // machine's own clock, not wall time.
  const auto line = prompt_.ReadLine([&] { return pc_.Now() - start >= 50 * sim::kMillisecond; });
  EXPECT_FALSE(line.has_value());
  // 50 ms of waiting must give at least 45 idle calls, so nearly one each simulated millisecond.
  EXPECT_GE(pc_.Dos().IdleCalls() - idleBefore, 45u);
}

TEST_F(PromptTest, BuiltInCommandsWriteOnThePcScreen) {
  // "[LCD]" and "NAME=NONE" with their line ends are 7 + 11 = 18 bytes, the size DIR shows below.
  // The hidden file is neither listed nor counted.
  pc_.Dos().Files().Put("ZOR.INI", "[LCD]\r\nNAME=NONE\r\n");
  pc_.Dos().Files().Put("SECRET.SYS", "x", kAttrHidden);
  pc_.Dos().Files().MakeDirectory("MUSIC");
  size_t start = pc_.Console().Transcript().size();
  EXPECT_EQ(prompt_.Execute("dir").kind, zorpc::PromptOutcome::kBuiltIn);
  EXPECT_EQ(Written(start),
            "\r\n Directory of C:\\\r\n\r\n"
            "MUSIC           <DIR>\r\n"
            "ZOR      INI         18\r\n"
            "       1 file(s)   18 bytes\r\n\r\n");
  start = pc_.Console().Transcript().size();
  // Blanks around the command are dropped, and command and file names match in either letter case.
  prompt_.Execute("  TYPE zor.ini ");
  EXPECT_EQ(Written(start), "[LCD]\r\nNAME=NONE\r\n");
  start = pc_.Console().Transcript().size();
  prompt_.Execute("type nothing.txt");
  EXPECT_EQ(Written(start), "File not found - NOTHING.TXT\r\n");
  start = pc_.Console().Transcript().size();
  EXPECT_EQ(prompt_.Execute("FROB 1").kind, zorpc::PromptOutcome::kUnknown);
  EXPECT_EQ(Written(start), "Bad command or file name\r\n");
  EXPECT_EQ(prompt_.Execute("exit").kind, zorpc::PromptOutcome::kExit);
  EXPECT_EQ(prompt_.Execute("   ").kind, zorpc::PromptOutcome::kNothing);
}

TEST_F(PromptTest, AProgramRunsWithItsCommandLineAndItsEndIsShown) {
  // ShowTyped comes first so that the typed line stands in row 1, above what Execute writes.
  prompt_.ShowTyped("pinstat.exe 3 /E");
  const zorpc::PromptOutcome outcome = prompt_.Execute("pinstat.exe 3 /E");
  EXPECT_EQ(outcome.kind, zorpc::PromptOutcome::kProgram);
  EXPECT_EQ(outcome.program, "PINSTAT");
  EXPECT_EQ(outcome.exitCode, 0);
  // The program's own output excludes the bracketed closing line that the prompt adds on screen.
  EXPECT_EQ(prompt_.LastProgramOutput(), "Exit Code: 0\r\n");
  EXPECT_TRUE(ScreenRowIs(pc_.Console(), 1, "C:\\>pinstat.exe 3 /E"));
  EXPECT_TRUE(ScreenRowIs(pc_.Console(), 2, "Exit Code: 0"));
  EXPECT_TRUE(ScreenRowIs(pc_.Console(), 3, "[PINSTAT ended with exit code 0]"));
}

TEST_F(PromptTest, AStoppedProgramIsShownWithTheReason) {
  // The stop must be scheduled before Execute, which does not return while the program runs. No
  // key is queued, so ZORCFG is still running when the event comes 10 ms later.
  pc_.ScheduleAfter(10 * sim::kMillisecond, [&] { prompt_.StopProgram("stopped by the test"); });
  EXPECT_THROW(prompt_.Execute("ZORCFG"), sim::SimError);
  EXPECT_FALSE(pc_.Running());
  const std::string screen = pc_.Console().ScreenText();
  EXPECT_NE(screen.find("[ZORCFG stopped: stopped by the test]"), std::string::npos) << screen;
}

}  // namespace
