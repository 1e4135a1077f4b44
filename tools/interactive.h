// Interactive mode: the prompt on a real terminal, with virtual time paced to the wall clock.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "pc/sim/machine.h"
#include "tools/prompt.h"
#include "tools/serial_bindings.h"
#include "tools/terminal_screen.h"

namespace zorpc {

// The runner's own work (reading the terminal, drawing, pacing) happens in an event it schedules
// on the machine every few milliseconds of virtual time, so it goes on while a program polls
// inside its run as well as at the prompt.
class InteractiveSession {
 public:
  InteractiveSession(sim::Machine& pc, const SerialBindings& lines, Prompt& prompt);

  // The prompt until EXIT or Alt+x; `startLines` are carried out first, as if typed.
  void Run(const std::vector<std::string>& startLines = {});

 private:
  using WallClock = std::chrono::steady_clock;

  bool Execute(const std::string& line);  // false once the runner is to be left
  void Tick();
  void Apply(const TerminalAction& action);
  void PaceToWallClock();

  sim::Machine& pc_;
  const SerialBindings& lines_;
  Prompt& prompt_;
  TerminalScreen screen_;
  bool quit_ = false;
  PanelView panel_;  // the devices shown, the gamepad's controls as the keys have set them
  WallClock::time_point wallStart_;
  sim::Nanos virtualStart_ = 0;
  WallClock::time_point lastDraw_;
};

}  // namespace zorpc
