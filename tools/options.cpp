// Option parsing: --name VALUE or --name=VALUE, checked before anything runs.
#include "tools/options.h"

#include <filesystem>

#include "tools/argument_reader.h"
#include "tools/script.h"

namespace zorpc {

namespace {

std::string DriveFolder(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw UsageError("--drive-c: '" + folder + "' is no folder");
  }
  return std::filesystem::absolute(folder).lexically_normal().string();
}

}  // namespace

RunnerOptions ParseOptions(const std::vector<std::string>& arguments) {
  RunnerOptions options;
  ArgumentReader reader(arguments);
  std::string name;
  std::string driveC = ".";
  while (reader.Next(name)) {
    if (name == "--drive-c" || name == "-C") {
      driveC = reader.Value(name);
    } else if (name.size() == 6 && name.rfind("--com", 0) == 0 && name[5] >= '1' &&
               name[5] <= '4') {
      try {
        options.lines[size_t(name[5] - '1')] = ParseLineBinding(reader.Value(name));
      } catch (const std::invalid_argument& error) {
        throw UsageError(name + ": " + error.what());
      }
    } else if (name == "--script") {
      options.script = reader.Value(name);
    } else if (name == "--stall-limit") {
      const std::string value = reader.Value(name);
      const auto limit = ParseDuration(value);
      if (!limit || *limit == 0) {
        throw UsageError(name + ": '" + value + "' is no time such as 30s or 500ms");
      }
      options.stallLimit = *limit;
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
                          tcp:PORT (a connection to 127.0.0.1:PORT)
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

}  // namespace zorpc
