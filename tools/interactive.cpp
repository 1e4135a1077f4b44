// The interactive session: the prompt loop and the runner's tick inside the machine's time.
#include "tools/interactive.h"

#include <thread>

#include "pc/sim/console.h"
#include "pc/sim/keyboard_controller.h"
#include "tools/pad_toggles.h"

namespace zorpc {

namespace {

// Joins a prompt on a real terminal to the simulated machine. Run() carries out lines one after
// another, while Tick(), an event that schedules itself again on the machine, applies the
// terminal's keys, redraws and holds virtual time to the wall clock. The two meet in quit_: Alt+x
// sets it inside a tick, and Run() and the prompt's reading look at it. Both clocks' starting
// points are taken before the first tick is scheduled, since pacing measures from them.
constexpr sim::Nanos kTickInterval = 5 * sim::kMillisecond;
constexpr auto kDrawInterval = std::chrono::milliseconds(30);
// Behind the wall clock by more than this (a slow host), the pace starts afresh instead of
// hurrying to catch up.
constexpr auto kLargestLag = std::chrono::milliseconds(250);
// A program waiting for a key is no stall here: a person is at the keyboard.
constexpr sim::Nanos kPatience = 3600 * sim::kSecond;

}  // namespace

InteractiveSession::InteractiveSession(sim::Machine& pc, const SerialBindings& lines,
                                       Prompt& prompt)
    : pc_(pc), lines_(lines), prompt_(prompt) {
  // The panel has room for one LCD and one gamepad, so the first port of each kind is the one
  // shown.
  const std::vector<int> lcds = LcdPorts(lines.Bindings());
  if (!lcds.empty()) {
    panel_.lcdPort = lcds.front();
    panel_.lcd = lines.Lcd(panel_.lcdPort);
  }
  const std::vector<int> pads = GamepadPorts(lines.Bindings());
  if (!pads.empty()) {
    panel_.padPort = pads.front();
    panel_.pad = lines.Gamepad(panel_.padPort);
  }
}

void InteractiveSession::Run(const std::vector<std::string>& startLines) {
  wallStart_ = WallClock::now();
  virtualStart_ = pc_.Now();
  pc_.ScheduleAfter(kTickInterval, [this] { Tick(); });
  pc_.Console().Write(sim::ViewOf("HELP lists the programs and commands; Alt+x leaves.\r\n\r\n"));
  for (const std::string& line : startLines) {
    prompt_.ShowTyped(line);
    // Alt+x during one start line must keep the next from running, hence the look at quit_ before
    // each.
    if (quit_ || !Execute(line)) return;
  }
  while (!quit_) {
    prompt_.ShowPrompt();
    const std::optional<std::string> line = prompt_.ReadLine([this] { return quit_; });
    if (!line || !Execute(*line)) return;
  }
}

bool InteractiveSession::Execute(const std::string& line) {
  try {
    return prompt_.Execute(line).kind != PromptOutcome::kExit;
  } catch (const sim::SimError&) {
    return true;  // the prompt has shown why the program stopped; the session goes on
  }
}

void InteractiveSession::Tick() {
  for (const TerminalKey& key : screen_.ReadKeys()) Apply(ActionFor(key));
  if (WallClock::now() - lastDraw_ >= kDrawInterval) {
    screen_.Draw(pc_, panel_);
    lastDraw_ = WallClock::now();
  }
  PaceToWallClock();
  // Moved ahead on each tick while a program runs, so the hour counts from the latest tick, not
  // from the program's start.
  if (pc_.Running() && !quit_) pc_.SetDeadline(pc_.Now() + kPatience);
  pc_.ScheduleAfter(kTickInterval, [this] { Tick(); });
}

void InteractiveSession::Apply(const TerminalAction& action) {
  switch (action.kind) {
    case TerminalAction::kKeystroke:
      pc_.Keyboard().Type(action.word);
      return;
    case TerminalAction::kPadToggle:
      if (panel_.pad != nullptr) {
        TogglePadControl(panel_, *lines_.Gamepad(panel_.padPort), action.control);
      }
      return;
    case TerminalAction::kPadReleaseAll:
      if (panel_.pad != nullptr) ReleasePadControls(panel_, *lines_.Gamepad(panel_.padPort));
      return;
    case TerminalAction::kScrollUp:
    case TerminalAction::kScrollDown:
      screen_.Scroll(action.kind == TerminalAction::kScrollUp ? -5 : 5);
      return;
    case TerminalAction::kStopProgram:
      prompt_.StopProgram("stopped with Alt+b");
      return;
    case TerminalAction::kQuit:
      // The flag ends the prompt loop, but Run() looks at it only between lines; a program still
      // running has to be stopped as well.
      quit_ = true;
      prompt_.StopProgram("the runner was left with Alt+x");
      return;
    case TerminalAction::kNone:
      return;
  }
}

void InteractiveSession::PaceToWallClock() {
  const auto virtualElapsed = std::chrono::nanoseconds(pc_.Now() - virtualStart_);
  const auto wallElapsed = WallClock::now() - wallStart_;
  // With 500 ms of virtual and 480 ms of wall time gone, this sleeps 20 ms. With 700 ms of wall
  // time the lag is 200 ms: neither branch is taken, and ticks go on without sleeping until it is
  // made up. At 300 ms behind, both starting points move to now and the lag is dropped.
  if (virtualElapsed > wallElapsed) {
    std::this_thread::sleep_for(virtualElapsed - wallElapsed);
  } else if (wallElapsed - virtualElapsed > kLargestLag) {
    wallStart_ = WallClock::now();
    virtualStart_ = pc_.Now();
  }
}

}  // namespace zorpc
