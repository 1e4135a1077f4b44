// The script runner: steps at the prompt, and the steps of a 'start' block inside the run.
#include "tools/script.h"

#include <memory>
#include <ostream>

#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/keyboard_controller.h"
#include "tools/cp437.h"
#include "tools/glyph_art.h"
#include "tools/prompt.h"

namespace zorpc {

namespace {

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
        pad.MoveStick(press ? control.x : dev::StickX::kCentre);
        break;
      case PadControl::kStickY:
        pad.MoveStick(press ? control.y : dev::StickY::kCentre);
        break;
    }
  }
}

}  // namespace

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
  const std::vector<Step>* steps;
  size_t next = 0;
  sim::Nanos resumeAt = 0;  // when the steps after the last 'wait' are due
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
      out_ << Cp437TextToUtf8(prompt_.LastProgramOutput());
      return;
    default:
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
    if (failedInRun_) {
      const ScriptError failure = *failedInRun_;
      failedInRun_.reset();
      throw failure;
    }
    throw ScriptError(step.line, "'" + step.text + "' stopped: " + error.what());
  }
}

void ScriptRunner::RunWithTimeline(const Step& step) {
  auto timeline = std::make_shared<Timeline>(Timeline{&step.body});
  ContinueAt(pc_.Now(), timeline);
  try {
    RunAtPrompt(step);
  } catch (...) {
    timeline->inRun = false;
    throw;
  }
  timeline->inRun = false;
  if (timeline->next == timeline->steps->size()) return;
  if (pc_.Now() < timeline->resumeAt) prompt_.Idle(timeline->resumeAt - pc_.Now());
  for (; timeline->next < timeline->steps->size(); ++timeline->next) {
    Perform((*timeline->steps)[timeline->next]);
  }
}

void ScriptRunner::ContinueAt(sim::Nanos when, const std::shared_ptr<Timeline>& timeline) {
  timeline->resumeAt = when;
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
      const Step& step = (*timeline->steps)[timeline->next++];
      if (step.kind == Step::kWait) {
        ContinueAt(pc_.Now() + step.duration, timeline);
        return;
      }
      Act(step);
    }
    pc_.SetDeadline(pc_.Now() + stallLimit_);
  } catch (const ScriptError& error) {
    failedInRun_ = error;
    prompt_.StopProgram(error.what());
  }
}

void ScriptRunner::PrintScreen(const Step& step) {
  const sim::Console& console = pc_.Console();
  const int rows = console.Rows();
  const int last = step.lastRow == 0 ? rows : std::min(step.lastRow, rows);
  const std::string rule = "+" + std::string(console.Columns(), '-') + "+\n";
  out_ << rule;
  for (int row = step.firstRow; row <= last; ++row) {
    std::string cells;
    for (int column = 1; column <= console.Columns(); ++column) {
      cells += char(console.CharAt(uint8_t(column), uint8_t(row)));
    }
    out_ << "|" << Cp437CellsToUtf8(cells) << "|\n";
  }
  out_ << rule;
}

void ScriptRunner::PrintFile(const Step& step) {
  std::string content;
  bool found = false;
  try {
    found = pc_.Dos().Files().Get(step.text, content);
  } catch (const std::invalid_argument&) {
    throw ScriptError(step.line, "'" + step.text + "' is no DOS file name");
  }
  if (!found) throw ScriptError(step.line, "there is no file " + step.text + " on C:");
  const std::string text = Cp437TextToUtf8(content);
  out_ << text;
  if (!text.empty() && text.back() != '\n') out_ << "\n";
}

}  // namespace zorpc
