// The script runner: steps at the prompt, and the steps of a 'start' block inside the run.
#include "tools/script.h"

#include <cstdio>
#include <memory>
#include <ostream>

#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/keyboard_controller.h"
#include "tools/cp437.h"
#include "tools/glyph_art.h"
#include "tools/key_map.h"
#include "tools/line_report.h"
#include "tools/prompt.h"

namespace zorpc {

namespace {

// Carries out a parsed script on the simulated PC and prints what its steps ask for. Run passes
// the steps to Perform, which runs programs and waits at the prompt and leaves other kinds to Act;
// Act tries ActOnDevices first. A 'start' step runs its program while the steps of its body are
// carried out in scheduled events, which share a Timeline with the place reached. An error must
// not pass through the machine from such an event, so Continue keeps it in failedInRun_ and stops
// the program, and RunAtPrompt throws it afterwards.
void WorkGamepad(const Step& step, dev::GamepadAdapter& pad) {
  const bool press = step.kind == Step::kPress;
  if (step.controls.empty()) {  // release all
    for (size_t i = 0; i < dev::kPadButtonCount; ++i) pad.Release(dev::PadButton(i));
    pad.MoveStick(dev::StickX::kCentre);
    pad.MoveStick(dev::StickY::kCentre);
    return;
  }
  for (const PadControl& control : step.controls) {
    switch (control.kind) {
      case PadControl::kButton:
        press ? pad.Press(control.button) : pad.Release(control.button);
        break;
      case PadControl::kStickX:
        // A release centres the axis whichever direction it names, since an axis holds one
        // position at a time.
        pad.MoveStick(press ? control.x : dev::StickX::kCentre);
        break;
      case PadControl::kStickY:
        pad.MoveStick(press ? control.y : dev::StickY::kCentre);
        break;
    }
  }
}

}  // namespace

// Gives false for a step that is no device's business, which tells Act to handle it. The devices
// are used without a test for null, so step.port has to name a line with the matching device.
bool ActOnDevices(const Step& step, const SerialBindings& lines, std::ostream& out) {
  switch (step.kind) {
    case Step::kPress:
    case Step::kRelease:
      WorkGamepad(step, *lines.Gamepad(step.port));
      return true;
    case Step::kSwitch:
      lines.Switches(step.port)->SetClosed(step.pin, step.closed);
      return true;
    case Step::kLcd:
      out << lines.Lcd(step.port)->Render();
      return true;
    case Step::kGlyphs:
      out << GlyphSheet(*lines.Lcd(step.port));
      return true;
    case Step::kEcho:
      out << step.text << "\n";
      return true;
    default:
      return false;
  }
}

// The steps of a 'start' block, carried out in events of the program's run: each 'wait' sets
// the time of the next event. Once the run is over, what is left goes on at the prompt.
struct ScriptRunner::Timeline {
  // Points at the body of the 'start' step and does not own it, so the script has to outlive the
  // run.
  const std::vector<Step>* steps;
  size_t next = 0;
  sim::Nanos resumeAt = 0;  // when the steps after the last 'wait' are due
  // Cleared once the program is over, so that an event still queued in the machine does nothing.
  bool inRun = true;
};

void ScriptRunner::Run(const Script& script) {
  for (const Step& step : script) Perform(step);
}

void ScriptRunner::Perform(const Step& step) {
  switch (step.kind) {
    case Step::kRun:
      RunAtPrompt(step);
      return;
    case Step::kStart:
      RunWithTimeline(step);
      return;
    case Step::kWait:
      // While a program runs, a wait in its 'start' block does not come here; Continue turns it
      // into a scheduled event.
      prompt_.Idle(step.duration);
      return;
    default:
      Act(step);
  }
}

void ScriptRunner::Act(const Step& step) {
  if (ActOnDevices(step, lines_, out_)) return;
  switch (step.kind) {
    case Step::kType:
      for (uint16_t key : step.keys) pc_.Keyboard().Type(key);
      return;
    case Step::kScreen:
      PrintScreen(step);
      return;
    case Step::kFile:
      PrintFile(step);
      return;
    case Step::kOutput:
      out_ << (step.raw ? prompt_.LastProgramOutput()
                        : Cp437TextToUtf8(prompt_.LastProgramOutput()));
      return;
    case Step::kLine:
      PrintLineSettings(step);
      return;
    case Step::kTraffic:
      PrintTraffic(step);
      return;
    case Step::kPlayerKeys:
      PrintPlayerKeys();
      return;
    case Step::kInt:
      CallInterrupt(step);
      return;
    case Step::kWaitPeer:
      AwaitPeer(step);
      return;
    default:
      // A kRun or kStart step inside a running program ends here, because Continue passes it
      // straight to Act.
      throw ScriptError(step.line, "this line cannot be carried out here");
  }
}

void ScriptRunner::RunAtPrompt(const Step& step) {
  prompt_.ShowTyped(step.text);
  try {
    const PromptOutcome outcome = prompt_.Execute(step.text);
    if (outcome.kind == PromptOutcome::kProgram) {
      out_ << "[" << outcome.program << " ended with exit code " << int(outcome.exitCode) << "]\n";
    } else if (outcome.kind == PromptOutcome::kUnknown) {
      throw ScriptError(step.line, "'" + step.text + "' is no program or command of the prompt");
    }
  } catch (const sim::SimError& error) {
    // The SimError is then just the result of stopping the program; the stored error names the
    // script line that failed. It is copied and cleared before the throw, so a later run does not
    // report it again.
    if (failedInRun_) {
      const ScriptError failure = *failedInRun_;
      failedInRun_.reset();
      throw failure;
    }
    throw ScriptError(step.line, "'" + step.text + "' stopped: " + error.what());
  }
}

void ScriptRunner::RunWithTimeline(const Step& step) {
  // Shared with the scheduled events, which can still be queued after this method has returned.
  auto timeline = std::make_shared<Timeline>(Timeline{&step.body});
  // Scheduled before the launch, because RunAtPrompt does not return until the program is over.
  ContinueAt(pc_.Now(), timeline);
  try {
    RunAtPrompt(step);
  } catch (...) {
    timeline->inRun = false;
    throw;
  }
  timeline->inRun = false;
  // With no step left, the remainder of a final wait is not waited for.
  if (timeline->next == timeline->steps->size()) return;
  // The program may end in the middle of a wait. If the next step is due at 5 s and the program
  // ended at 3 s, the prompt idles for the other 2 s.
  if (pc_.Now() < timeline->resumeAt) prompt_.Idle(timeline->resumeAt - pc_.Now());
  for (; timeline->next < timeline->steps->size(); ++timeline->next) {
    // Perform instead of Act, since at the prompt waits and program runs are possible again.
    Perform((*timeline->steps)[timeline->next]);
  }
}

void ScriptRunner::ContinueAt(sim::Nanos when, const std::shared_ptr<Timeline>& timeline) {
  timeline->resumeAt = when;
  // The limit counts from the time the next steps are due, so a long wait is not taken for a
  // stall: at 10 s, a wait of 60 s with a limit of 30 s sets the deadline to 100 s.
  pc_.SetDeadline(when + stallLimit_);
  pc_.Schedule(when, [this, timeline] {
    if (timeline->inRun) Continue(timeline);
  });
}

// Runs inside an event of the machine, so nothing may leave it: a step that fails stops the
// program at its next platform call, and RunAtPrompt reports the step.
void ScriptRunner::Continue(const std::shared_ptr<Timeline>& timeline) {
  try {
    while (timeline->next < timeline->steps->size()) {
      // The index moves on before the step is carried out, so the event after a wait resumes
      // behind it, and steps left for the prompt start with one not yet tried.
      const Step& step = (*timeline->steps)[timeline->next++];
      if (step.kind == Step::kWait) {
        ContinueAt(pc_.Now() + step.duration, timeline);
        return;
      }
      Act(step);
    }
    // The block has nothing more to do, so the program gets one stall limit from now to end by
    // itself.
    pc_.SetDeadline(pc_.Now() + stallLimit_);
  } catch (const ScriptError& error) {
    failedInRun_ = error;
    prompt_.StopProgram(error.what());
  }
}

namespace {

// The attributes of a row as runs: "1-33 07, 34-40 0E, 41-80 07".
std::string AttributeRuns(const sim::Console& console, int row) {
  std::string text;
  int first = 1;
  for (int column = 1; column <= console.Columns(); ++column) {
    const uint8_t attribute = console.AttributeAt(uint8_t(column), uint8_t(row));
    // A run is written at its last column, where the next attribute differs or the row ends. The
    // bound is tested first, so no column beyond the row is read.
    if (column < console.Columns() &&
        console.AttributeAt(uint8_t(column + 1), uint8_t(row)) == attribute) {
      continue;
    }
    char run[24];
    std::snprintf(run, sizeof run, "%s%d-%d %02X", text.empty() ? "" : ", ", first, column,
                  attribute);
    text += run;
    first = column + 1;
  }
  return text;
}

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// A keystroke word with the name a script would type it by, when it has one.
std::string KeyText(uint16_t word) {
  std::string text = Hex4(word) + "h";
  for (const NamedKey& key : NamedKeys()) {
    if (key.word == word) return text + " " + key.name;
  }
  const char character = char(LowByte(word));
  // The character is added when typing it would give this same word. The same character with
  // another scan code is shown as the word alone.
  if (character > ' ' && character < 0x7F && KeyWordForCharacter(character) == word) {
    text += std::string(" ") + character;
  }
  return text;
}

}  // namespace

void ScriptRunner::PrintScreen(const Step& step) {
  const sim::Console& console = pc_.Console();
  const int rows = console.Rows();
  // A last row of 0 means the bottom of the screen, and a larger one than the screen has is cut to
  // it.
  const int last = step.lastRow == 0 ? rows : std::min(step.lastRow, rows);
  const std::string rule = std::string("+").append(console.Columns(), '-') + "+\n";
  out_ << rule;
  for (int row = step.firstRow; row <= last; ++row) {
    std::string cells;
    for (int column = 1; column <= console.Columns(); ++column) {
      cells += char(console.CharAt(uint8_t(column), uint8_t(row)));
    }
    out_ << "|" << Cp437CellsToUtf8(cells) << "|\n";
    if (step.attributes) out_ << " attributes: " << AttributeRuns(console, row) << "\n";
  }
  out_ << rule;
}

void ScriptRunner::PrintLineSettings(const Step& step) {
  for (int port = 1; port <= 4; ++port) {
    if (step.port == 0 || step.port == port) {
      out_ << LineSettingsText(port, pc_.Uart(uint8_t(port))) << "\n";
    }
  }
}

// Every port (with something in its log, when no port is named), then the log is empty again.
void ScriptRunner::PrintTraffic(const Step& step) {
  bool printed = false;
  for (int port = 1; port <= 4; ++port) {
    if (step.port != 0 && step.port != port) continue;
    TrafficTap& tap = lines_.Traffic(port);
    // Both logs are taken before the port may be skipped, so the next report starts from here for
    // skipped ports too.
    const std::vector<TrafficTap::Byte> bytes = tap.TakeBytes();
    const std::vector<TrafficTap::Command> commands = tap.TakeCommands();
    if (step.port == 0 && bytes.empty()) continue;
    out_ << TrafficText(port, bytes, tap.ReadsCommands() ? &commands : nullptr);
    printed = true;
  }
  // A named port from 1 to 4 is printed even with an empty log, so this is for the report on all
  // ports.
  if (!printed) out_ << "no port received anything\n";
}

void ScriptRunner::PrintPlayerKeys() {
  std::vector<dev::PlayerProgram::Received>& keys = prompt_.Records().playerKeys;
  if (keys.empty()) out_ << "the player read no keystrokes\n";
  for (const dev::PlayerProgram::Received& key : keys) {
    out_ << "  " << TimeText(key.when) << "  " << KeyText(key.key) << "\n";
  }
  // The records last across program runs, so without this the next report would repeat these
  // keystrokes.
  keys.clear();
}

// A call that waits for what nothing brings is stopped after the stall limit, at the prompt as in
// a run; a call that would end a program (DOS function 4Ch, say) is refused, since no program of
// the script's own made it.
void ScriptRunner::CallInterrupt(const Step& step) {
  Regs regs = step.regs;
  // During a run the deadline set by the timeline stays in force.
  if (!pc_.Running()) pc_.SetDeadline(pc_.Now() + stallLimit_);
  try {
    pc_.RaiseInterrupt(step.vector, regs);
  } catch (const sim::SimError& error) {
    throw ScriptError(step.line, error.what());
  } catch (const sim::ProgramEnded&) {
    char text[64];
    std::snprintf(text, sizeof text, "interrupt %02Xh would end a program; 'int' cannot do that",
                  step.vector);
    throw ScriptError(step.line, text);
  }
  out_ << "AX=" << Hex4(regs.ax) << " BX=" << Hex4(regs.bx) << " CX=" << Hex4(regs.cx)
       << " DX=" << Hex4(regs.dx) << " SI=" << Hex4(regs.si) << " DI=" << Hex4(regs.di)
       << " BP=" << Hex4(regs.bp) << " DS=" << Hex4(regs.ds) << " ES=" << Hex4(regs.es)
       << " CF=" << ((regs.flags & kCarryFlag) != 0 ? 1 : 0)
       << " ZF=" << ((regs.flags & kZeroFlag) != 0 ? 1 : 0) << "\n";
}

void ScriptRunner::AwaitPeer(const Step& step) {
  constexpr double kPatience = 30;  // seconds of the host's time
  // The program that connects is outside the simulation, so virtual time could not measure this
  // wait.
  if (!lines_.AwaitPeer(step.port, kPatience)) {
    throw ScriptError(step.line, "no program connected to COM" + std::to_string(step.port) +
                                     "'s TCP port " +
                                     std::to_string(lines_.ListeningPort(step.port)) + " within " +
                                     std::to_string(int(kPatience)) + " seconds");
  }
}

void ScriptRunner::PrintFile(const Step& step) {
  std::string content;
  bool found = false;
  try {
    // A name DOS does not allow throws, while a missing file gives false; each gets a message of
    // its own.
    found = pc_.Dos().Files().Get(step.text, content);
  } catch (const std::invalid_argument&) {
    throw ScriptError(step.line, "'" + step.text + "' is no DOS file name");
  }
  if (!found) throw ScriptError(step.line, "there is no file " + step.text + " on C:");
  const std::string text = Cp437TextToUtf8(content);
  out_ << text;
  // Ends the output with a line break so that the next step's output starts on a new line; an
  // empty file prints nothing.
  if (!text.empty() && text.back() != '\n') out_ << "\n";
}

}  // namespace zorpc
