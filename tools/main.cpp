// zorpc: the virtual PC runner, in script mode or interactive on a terminal.
#include <fstream>
#include <iostream>
#include <memory>

#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "tools/demo.h"
#include "tools/interactive.h"
#include "tools/key_map.h"
#include "tools/options.h"
#include "tools/prompt.h"
#include "tools/script.h"
#include "tools/serial_bindings.h"

namespace {

// Starts the runner from the command line and turns failures into exit codes. main() parses the
// options and answers requests for help or the key table without building a machine. Run() reads
// the script, if any, builds the machine, its serial lines and the prompt in that order, and hands
// them to the script runner or the interactive session. An exception Run() does not handle itself
// ends in main() as kFailed.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Hands the code back, so a caller can report and leave in one statement.
int Fail(const std::string& what, int code) {
  std::cerr << "zorpc: " << what << "\n";
  return code;
}

zorpc::Script ReadScript(const std::string& source, const zorpc::LineBindings& lines) {
  if (source == "-") return zorpc::ParseScript(std::cin, lines);
  std::ifstream file(source);
  if (!file) throw zorpc::UsageError("--script: cannot read '" + source + "'");
  return zorpc::ParseScript(file, lines);
}

// The TCP ports zorpc listens on, so that a program can connect (any free one was asked for).
void AnnounceListeningPorts(const zorpc::SerialBindings& lines) {
  // A port for which ListeningPort() gives 0 is passed over.
  for (int port = 1; port <= 4; ++port) {
    if (const uint16_t tcp = lines.ListeningPort(port)) {
      std::cerr << "zorpc: COM" << port << " listens on 127.0.0.1:" << tcp << std::endl;
    }
  }
}

int Run(const zorpc::RunnerOptions& options) {
  const std::string scriptName = !options.script          ? ""
                                 : *options.script == "-" ? "standard input"
                                                          : *options.script;
  // Read and parsed before the serial bindings are made, so a faulty script is reported without a
  // port being opened.
  std::optional<zorpc::Script> script;
  try {
    if (options.script) script = ReadScript(*options.script, options.lines);
  } catch (const zorpc::ScriptError& error) {
    return Fail(scriptName + ": " + error.what(), kFailed);
  } catch (const zorpc::UsageError& error) {
    return Fail(error.what(), kBadUsage);
  }
  // Declared before the bindings and the prompt, which are built on it, and so destroyed after
  // them.
  sim::Machine pc(zorpc::MachineOptionsOf(options));
  zorpc::ApplyPortTable(pc, options);
  std::unique_ptr<zorpc::SerialBindings> lines;
  try {
    lines = std::make_unique<zorpc::SerialBindings>(pc, options.lines);
  } catch (const std::runtime_error& error) {
    // Counted as bad usage, since the bindings asked for on the command line could not be set up.
    return Fail(error.what(), kBadUsage);
  }
  AnnounceListeningPorts(*lines);
  if (options.demo) zorpc::PrepareDemoDrive(pc.Dos().Files());
  zorpc::Prompt prompt(pc);
  if (script) {
    try {
      zorpc::ScriptRunner(pc, *lines, prompt, std::cout, options.stallLimit).Run(*script);
    } catch (const zorpc::ScriptError& error) {
      // What the script has written so far goes out ahead of the message on standard error.
      std::cout.flush();
      return Fail(scriptName + ": " + error.what(), kFailed);
    }
    return 0;
  }
  zorpc::InteractiveSession(pc, *lines, prompt)
      .Run(options.demo ? zorpc::DemoStartLines() : std::vector<std::string>{});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zorpc::RunnerOptions options;
  try {
    // Skips argv[0], the program's own name.
    options = zorpc::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const zorpc::UsageError& error) {
    return Fail(std::string(error.what()) + " (zorpc --help lists the options)", kBadUsage);
  }
  if (options.showHelp) {
    std::cout << zorpc::UsageText();
    return 0;
  }
  if (options.showKeys) {
    std::cout << zorpc::KeyTableText();
    return 0;
  }
  try {
    return Run(options);
  } catch (const std::exception& error) {
    return Fail(error.what(), kFailed);
  }
}
