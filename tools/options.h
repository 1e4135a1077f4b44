// The runner's command-line options.
#pragma once

#include <array>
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
  // The chip of each port's UART, and the I/O base the BIOS serial port table gives each port in
  // place of the standard one (0: the port is not installed).
  std::array<sim::UartKind, 4> uartKinds = {sim::UartKind::k16550, sim::UartKind::k16550,
                                            sim::UartKind::k16550, sim::UartKind::k16550};
  std::array<std::optional<uint16_t>, 4> biosPortBases;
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

// The machine the options describe: drive C:, the UARTs, the stall limit.
sim::MachineOptions MachineOptionsOf(const RunnerOptions& options);
// Writes the BIOS serial port table entries the options change, and the number of ports in the
// equipment word, after the machine's power-on.
void ApplyPortTable(sim::Machine& pc, const RunnerOptions& options);

}  // namespace zorpc
