// Scripted sessions on the simulated PC: programs run from a script, with the script's keys,
// gamepad and switches reaching them, and what the script asks for printed.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "tools/prompt.h"
#include "tools/script.h"
#include "tools/serial_bindings.h"

namespace {

using zorpc::LineDevice;

// The learned values that match the gamepad adapter double as it comes.
const char kGamepadIni[] =
    "[GAMEPAD]\r\nNAME=PAD\r\nXNONE=255\r\nXLEFT=128\r\nXRIGHT=127\r\nYNONE=255\r\nYUP=128\r\n"
    "YDOWN=127\r\nPREVTRACK=1\r\nNEXTTRACK=4\r\nSTOP=8\r\nPLAY=2\r\nPREVDISC=16\r\n"
    "NEXTDISC=32\r\nPREVDIR=64\r\nNEXTDIR=128\r\nSELECT=256\r\nSTART=512\r\n";

// The same limit goes to the machine and to the ScriptRunner. It is short so that a stalled
// program ends soon, yet longer than any single wait in the scripts below.
constexpr sim::Nanos kStallLimit = 2 * sim::kSecond;

sim::MachineOptions MachineOptions() {
  sim::MachineOptions options;
  options.stallLimit = kStallLimit;
  return options;
}

// The members are built in declaration order: lines_ needs the machine and the bindings, and
// prompt_ needs the machine, so pc_ and bindings_ must come first. COM4 is left without a device.
class ScriptSession : public testing::Test {
 protected:
  ScriptSession()
      : pc_(MachineOptions()),
        bindings_{zorpc::BoundTo(LineDevice::kFeLcd),
                  zorpc::BoundTo(LineDevice::kGamepad),
                  zorpc::BoundTo(LineDevice::kSwitchBox),
                  {}},
        lines_(pc_, bindings_),
        prompt_(pc_) {}

  // Runs the script and gives what it printed.
  std::string Run(const std::string& text) {
    std::istringstream in(text);
    // The whole text is parsed before the first step runs, so a bad line throws with nothing done
    // yet.
    const zorpc::Script script = zorpc::ParseScript(in, bindings_);
    std::ostringstream out;
    // The runner lives for one call, but the machine, lines and prompt belong to the fixture.
    // Switch positions and files therefore carry over to a second Run in the same test.
    zorpc::ScriptRunner(pc_, lines_, prompt_, out, kStallLimit).Run(script);
    return out.str();
  }

  // The error of a script that fails as it runs.
  zorpc::ScriptError Failure(const std::string& text) {
    try {
      Run(text);
    } catch (const zorpc::ScriptError& error) {
      return error;
    }
    ADD_FAILURE() << "the script did not fail";
    return zorpc::ScriptError(0, "");
  }

  sim::Machine pc_;
  zorpc::LineBindings bindings_;
  zorpc::SerialBindings lines_;
  zorpc::Prompt prompt_;
};

TEST_F(ScriptSession, PinstatReadsTheSwitchBoxAndItsExitCodeIsPrinted) {
  // With DCD and CTS closed PINSTAT gives 9, and once CTS is open it gives 8, so DCD counts 8 and
  // CTS 1. The switch lines name no port because COM3 has the one switch box. PINSTAT 2 looks at
  // the gamepad's port and gives 0.
  EXPECT_EQ(Run("switch DCD closed\n"
                "switch 8 closed\n"
                "run PINSTAT 3 /E\n"
                "output\n"
                "switch CTS open\n"
                "run PINSTAT 3\n"
                "run PINSTAT 2\n"),
            "[PINSTAT ended with exit code 9]\n"
            "Exit Code: 9\n"
            "[PINSTAT ended with exit code 8]\n"
            "[PINSTAT ended with exit code 0]\n");
}

TEST_F(ScriptSession, ZorcfgShowsItsMainMenuAndQuitWritesZorIni) {
  // The wait gives the program simulated time to draw its menu before the screen is printed. Four
  // GrayDown and Enter then choose Quit, which must end the program before the file step can show
  // what it wrote.
  const std::string printed =
      Run("start ZORCFG\n"
          "wait 1s\n"
          "screen 1-16\n"
          "type GrayDown GrayDown GrayDown GrayDown Enter\n"
          "end\n"
          "file ZOR.INI\n");
  EXPECT_NE(printed.find("|                       Configuration for ZOR/ZORTSR V3.00         "
                         "              |\n"),
            std::string::npos)
      << printed;
  for (const char* item : {"│LCD Configuration      │", "│Add/Edit LCD Defs      │",
                           "│Add/Remove Gamepad Defs│", "│Quit                   │"}) {
    EXPECT_NE(printed.find(item), std::string::npos) << item << "\n" << printed;
  }
  EXPECT_NE(printed.find("[ZORCFG ended with exit code 0]\n[LCD]\nNAME=NONE\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("LINE4=TSB\n"), std::string::npos) << printed;
}

TEST_F(ScriptSession, GamepadControlsReachPadcheckAndTypedAheadKeysTheNextProgram) {
  // The file has to be on C: before PADCHECK starts. Its values tie the screen to the controls:
  // XLEFT=128 and PLAY=2 are what row 24 shows for Play and Left, and y stays at YNONE=255.
  pc_.Dos().Files().Put("ZOR.INI", kGamepadIni);
  // The 400 ms waits let the program notice a press or a release before the row is printed. The
  // first Esc ends the first run; the second is typed at the prompt, stays in the keyboard buffer
  // and ends the next run.
  const std::string printed =
      Run("start PADCHECK\n"
          "wait 1s\n"
          "press Play Left\n"
          "wait 400ms\n"
          "screen 10\n"
          "screen 24\n"
          "release all\n"
          "wait 400ms\n"
          "screen 10\n"
          "type Esc\n"
          "end\n"
          "type Esc\n"
          "run PADCHECK\n");
  const std::string frame = "+" + std::string(80, '-') + "+\n";
  auto row = [](const std::string& text) {
    // A printed row is padded to the 80 columns of the screen. The text must not be longer than
    // that, because the subtraction is unsigned.
    return "|" + text + std::string(80 - text.size(), ' ') + "|\n";
  };
  EXPECT_EQ(printed, frame + row("Play       : x s") + frame +                         //
                         frame + row("x-axis:128  y-axis:255  button:0002") + frame +  //
                         frame + row("Play       :") + frame +
                         "[PADCHECK ended with exit code 0]\n"
                         "[PADCHECK ended with exit code 0]\n");
}

// PINSTAT ends without waiting for input, so the steps left in its body run after its closing line
// is printed.
TEST_F(ScriptSession, StepsLeftWhenTheProgramEndsGoOnAtThePrompt) {
  const sim::Nanos before = pc_.Now();
  EXPECT_EQ(Run("start PINSTAT 3\n"
                "wait 1s\n"
                "echo later\n"
                "end\n"),
            "[PINSTAT ended with exit code 0]\nlater\n");
  // The wait still takes its full second of simulated time although no program is running.
  EXPECT_GE(pc_.Now() - before, sim::kSecond);
}

// The waits add up to 3 s, past the 2 s limit, but each alone is shorter. The limit therefore must
// not be counted from the start of the run.
TEST_F(ScriptSession, ARunMayLastLongerThanTheStallLimitWhileTheScriptDrivesIt) {
  EXPECT_EQ(Run("start ZORCFG\n"
                "wait 1500ms\n"
                "wait 1500ms\n"
                "type Esc\n"
                "end\n"),
            "[ZORCFG ended with exit code 0]\n");
}

// No step types a key, so ZORCFG waits until it is stopped. Just the beginning of the message is
// compared, and the reason after the colon is left open.
TEST_F(ScriptSession, AProgramThatWaitsForNothingIsStoppedAndItsLineNamed) {
  const zorpc::ScriptError error = Failure("echo first\nrun ZORCFG\n");
  EXPECT_EQ(error.line, 2);
  EXPECT_NE(std::string(error.what()).find("line 2: 'ZORCFG' stopped: "), std::string::npos)
      << error.what();
  EXPECT_FALSE(pc_.Running());
}

// The error keeps the line of the failing step, 3, and not the start's. The Esc after it is not
// reached, so the runner itself has to end ZORCFG before the error gets out.
TEST_F(ScriptSession, AStepThatFailsInsideARunStopsTheProgram) {
  const zorpc::ScriptError error = Failure(
      "start ZORCFG\n"
      "wait 200ms\n"
      "file NOSUCH.TXT\n"
      "type Esc\n"
      "end\n");
  EXPECT_EQ(std::string(error.what()), "line 3: there is no file NOSUCH.TXT on C:");
  EXPECT_FALSE(pc_.Running());
  // The prompt is usable again afterwards.
  EXPECT_EQ(Run("run PINSTAT 3\n"), "[PINSTAT ended with exit code 0]\n");
}

// The message quotes the whole command line, arguments included, not just its first word.
TEST_F(ScriptSession, ALineThePromptDoesNotKnowFails) {
  EXPECT_EQ(std::string(Failure("run NOSUCH 1\n").what()),
            "line 1: 'NOSUCH 1' is no program or command of the prompt");
}

}  // namespace
