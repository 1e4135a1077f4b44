// Option parsing: --name VALUE or --name=VALUE, checked before anything runs.
#include "tools/options.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "pc/bios_data.h"
#include "tools/argument_reader.h"
#include "tools/script.h"

namespace zorpc {

namespace {

// Turns the command line into a RunnerOptions and that into a simulated machine's settings.
// ParseOptions walks the arguments with an ArgumentReader and hands the values to small
// converters, which throw a UsageError naming the option when a value does not fit.
// MachineOptionsOf gives the settings a machine is built from, while ApplyPortTable writes into
// the memory of a machine that already exists, so it has to run after power-on.
std::string DriveFolder(const std::string& folder) {
  std::error_code error;
  // With an error_code the test gives false for a missing or unreadable path instead of throwing,
  // so that case ends in the UsageError too.
  if (!std::filesystem::is_directory(folder, error)) {
    throw UsageError("--drive-c: '" + folder + "' is no folder");
  }
  // Made absolute so that a later change of the working directory does not move drive C:.
  return std::filesystem::absolute(folder).lexically_normal().string();
}

// "--com2-uart": the port (1 to 4) of an option "--comN" + `suffix`, 0 for another option.
int PortOfOption(const std::string& name, const std::string& suffix) {
  // The size is tested first, so name[5] and compare(6, ...) stay inside the string. "--com2-uart"
  // with the suffix "-uart" has 6 + 5 = 11 characters and '2' at index 5, which gives port 2.
  const bool matches = name.size() == 6 + suffix.size() && name.rfind("--com", 0) == 0 &&
                       name[5] >= '1' && name[5] <= '4' &&
                       name.compare(6, std::string::npos, suffix) == 0;
  return matches ? name[5] - '0' : 0;
}

sim::UartKind UartKindOf(const std::string& name, const std::string& value) {
  if (value == "8250") return sim::UartKind::k8250;
  if (value == "16550A" || value == "16550a") return sim::UartKind::k16550;
  throw UsageError(name + ": '" + value + "' is no UART; use 8250 or 16550A");
}

// An I/O base in hexadecimal (3F8, 2E8), or 0 for a port that is not installed.
uint16_t PortBaseOf(const std::string& name, const std::string& value) {
  uint16_t base = 0;
  // from_chars stops at the first character that is no hex digit, so comparing end with the end of
  // the value refuses "3F8h" and "0x3F8". A value above FFFF does not fit uint16_t and is refused
  // through error.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), base, 16);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    throw UsageError(name + ": '" + value +
                     "' is no I/O base; give it in hexadecimal, such as 3F8, or 0 for none");
  }
  return base;
}

sim::Nanos StallLimitOf(const std::string& name, const std::string& value) {
  std::optional<sim::Nanos> limit;
  try {
    limit = ParseDuration(value);
  } catch (const std::out_of_range& error) {
    throw UsageError(name + ": " + error.what());
  }
  if (!limit || *limit == 0) {
    throw UsageError(name + ": '" + value + "' is no time such as 30s or 500ms");
  }
  return *limit;
}

}  // namespace

RunnerOptions ParseOptions(const std::vector<std::string>& arguments) {
  RunnerOptions options;
  ArgumentReader reader(arguments);
  std::string name;
  std::string driveC = ".";
  // An option given twice overwrites what the first one stored, so the last value counts.
  while (reader.Next(name)) {
    if (name == "--drive-c" || name == "-C") {
      driveC = reader.Value(name);
    } else if (name.size() == 6 && name.rfind("--com", 0) == 0 && name[5] >= '1' &&
               name[5] <= '4') {
      // Names of exactly six characters get here, which leaves "--com1-uart" and "--com1-base" to
      // the branches below.
      try {
        options.lines[size_t(name[5] - '1')] = ParseLineBinding(reader.Value(name));
      } catch (const std::invalid_argument& error) {
        throw UsageError(name + ": " + error.what());
      }
    } else if (name == "--script") {
      options.script = reader.Value(name);
    } else if (const int port = PortOfOption(name, "-uart")) {
      // PortOfOption's 0 counts as false and passes the name on to the next test; ports 1 to 4 use
      // elements 0 to 3.
      options.uartKinds[size_t(port - 1)] = UartKindOf(name, reader.Value(name));
    } else if (const int port = PortOfOption(name, "-base")) {
      options.biosPortBases[size_t(port - 1)] = PortBaseOf(name, reader.Value(name));
    } else if (name == "--stall-limit") {
      options.stallLimit = StallLimitOf(name, reader.Value(name));
    } else if (name == "--demo") {
      reader.NoValue(name);
      options.demo = true;
    } else if (name == "--keys" || name == "--help" || name == "-h") {
      reader.NoValue(name);
      (name == "--keys" ? options.showKeys : options.showHelp) = true;
    } else {
      throw UsageError("unknown option '" + name + "'");
    }
  }
  // Checked after the loop, so the default "." takes the same path and a folder replaced by a
  // later option is not looked at.
  options.driveC = DriveFolder(driveC);
  return options;
}

std::string UsageText() {
  return R"(Usage: zorpc [options]
Runs the system's programs on the simulated PC, at a DOS-like prompt.

  -C, --drive-c DIR     the host folder that is drive C: (default: the current folder)
  --com1 .. --com4 DEV  what hangs on the serial line (default: --com1 fe-lcd --com2 gamepad):
                          none, fe-lcd[:WxH], address-lcd[:WxH] (20x4 when not given),
                          gamepad, switch-box, host:PATH (a serial device or pseudo-terminal),
                          tcp:PORT (a connection to 127.0.0.1:PORT),
                          listen:PORT (zorpc listens on 127.0.0.1:PORT; 0: any free port)
  --com1-uart .. --com4-uart KIND
                        the port's UART: 16550A (the default) or 8250
  --com1-base .. --com4-base HEX
                        the port's I/O base in the BIOS serial port table, such as 2F8;
                          0: the port is not installed
  --script FILE         script mode: the commands of FILE ('-': standard input), no terminal
  --stall-limit TIME    how long a program in a script may run on after the script's last
                          line for it before it is stopped as stalled (default 30s of
                          virtual time)
  --demo                prepares C: with a zor.ini and three discs; interactive: starts
                          ZORTSR and the ZOR front end
  --keys                lists the key names of scripts with their keystroke words
  -h, --help            this text

Without --script the prompt runs on the terminal; HELP there lists programs and commands.
)";
}

namespace {
bool OutsideTheSimulation(const LineBinding& line) {
  return line.device == LineDevice::kHostDevice || line.device == LineDevice::kTcp ||
         line.device == LineDevice::kTcpListen;
}
}  // namespace

sim::MachineOptions MachineOptionsOf(const RunnerOptions& options) {
  sim::MachineOptions machine;
  machine.driveC = options.driveC;
  machine.stallLimit = options.stallLimit;
  for (size_t i = 0; i < 4; ++i) machine.uartKind[i] = options.uartKinds[i];
  // A script runs virtual time as fast as the host goes, unpaced; skipping polling turns would
  // let it run further still ahead of the bytes of a device outside the simulation. The terminal
  // session paces virtual time to the wall clock in an event of its own, so the skip stops there.
  const bool outside =
      std::any_of(options.lines.begin(), options.lines.end(), OutsideTheSimulation);
  // The optional is true once a script is named, "-" included. A script with a tcp: line turns the
  // skip off; the same line without a script, or a script with simulated devices alone, leaves it
  // on.
  machine.fastForwardPolling = !(options.script && outside);
  return machine;
}

void ApplyPortTable(sim::Machine& pc, const RunnerOptions& options) {
  constexpr uint32_t kBda = uint32_t(kBiosDataSegment) * 16;
  constexpr uint16_t kPortCountBits = 0x0E00;  // equipment word bits 11-9
  int installed = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint32_t entry = kBda + kBdaSerialBase + 2 * i;
    // An absent option keeps the entry from power-on, while a given 0 is written and takes the
    // port out of the table. The count below reads the table back, so it covers both cases.
    if (options.biosPortBases[i]) pc.WriteWord(entry, *options.biosPortBases[i]);
    if (pc.ReadWord(entry) != 0) ++installed;
  }
  const uint16_t equipment = pc.ReadWord(kBda + kBdaEquipment);
  // The other equipment bits are kept. Two ports give 2 << 9 = 0400h, and the largest count, 4,
  // gives 0800h, still inside the mask 0E00h.
  pc.WriteWord(kBda + kBdaEquipment, uint16_t((equipment & ~kPortCountBits) | (installed << 9)));
}

}  // namespace zorpc
