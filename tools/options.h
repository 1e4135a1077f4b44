// The runner's command-line options.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/sim/machine.h"
#include "tools/serial_bindings.h"

namespace zorpc {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RunnerOptions {
  std::string driveC;  // the host folder that is drive C:, absolute
  // The system's own wiring: the LCD on COM1 and the gamepad adapter on COM2.
  LineBindings lines = {BoundTo(LineDevice::kFeLcd), BoundTo(LineDevice::kGamepad), {}, {}};
  std::optional<std::string> script;          // script mode: a file, or "-" for standard input
  sim::Nanos stallLimit = 30 * sim::kSecond;  // the longest a program may wait for nothing
  bool demo = false;  // C: prepared for the demo, ZORTSR and the front end started
  bool showHelp = false;
  bool showKeys = false;
};

// Reads the arguments after the program's name. Throws UsageError naming the option and what
// is wrong with it.
RunnerOptions ParseOptions(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace zorpc
