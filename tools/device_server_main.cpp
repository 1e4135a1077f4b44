// zordev: the device doubles served on TCP ports for an emulated PC, on a terminal or scripted.
#include <csignal>
#include <fstream>
#include <iostream>

#include "tools/device_console.h"
#include "tools/device_script.h"
#include "tools/device_server.h"
#include "tools/device_server_options.h"

namespace {

// Turns the command line into a running server and the outcome into an exit code. Run reads the
// whole script before it creates the server, so a faulty script ends the program before a port is
// opened. A script then drives the server; without one the terminal loop does. Bad options and a
// server that cannot be set up give 2, script errors and other exceptions 1.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

volatile bool stopRequested = false;

void RequestStop(int) {
  stopRequested = true;
}

int Fail(const std::string& what, int code) {
  std::cerr << "zordev: " << what << "\n";
  return code;
}

zordev::ServerScript ReadScript(const std::string& source, const zordev::ServedLines& lines) {
  if (source == "-") return zordev::ParseServerScript(std::cin, lines);
  std::ifstream file(source);
  // A UsageError, so Run answers 2 here, while errors in the script's text give 1.
  if (!file) throw zorpc::UsageError("--script: cannot read '" + source + "'");
  return zordev::ParseServerScript(file, lines);
}

// The scripted server says where it serves before anything else, so that a caller that asked for
// any free port learns which.
int RunScript(zordev::DeviceServer& server, const zordev::ServerScript& script,
              const zordev::DeviceServerOptions& options, const std::string& name) {
  for (int port : server.ServedPorts()) std::cout << server.Describe(port) << "\n";
  // Output to a pipe is buffered, so a waiting caller might not see the port numbers until much
  // later without this.
  std::cout.flush();
  try {
    zordev::ServerScriptRunner(server, std::cout, options.awaitLimit).Run(script);
  } catch (const zorpc::ScriptError& error) {
    std::cout.flush();
    return Fail(name + ": " + error.what(), kFailed);
  }
  return 0;
}

int Run(const zordev::DeviceServerOptions& options) {
  std::optional<zordev::ServerScript> script;
  // Only script errors use this name, so it may stay empty without a script.
  const std::string name = !options.script          ? ""
                           : *options.script == "-" ? "standard input"
                                                    : *options.script;
  try {
    if (options.script) script = ReadScript(*options.script, options.server.lines);
  } catch (const zorpc::ScriptError& error) {
    return Fail(name + ": " + error.what(), kFailed);
  } catch (const zorpc::UsageError& error) {
    return Fail(error.what(), kBadUsage);
  }
  std::unique_ptr<zordev::DeviceServer> server;
  try {
    server = std::make_unique<zordev::DeviceServer>(options.server);
  } catch (const std::runtime_error& error) {
    return Fail(error.what(), kBadUsage);
  }
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  if (script) return RunScript(*server, *script, options, name);
  zordev::RunOnTerminal(*server, stopRequested);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zordev::DeviceServerOptions options;
  try {
    options = zordev::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const zorpc::UsageError& error) {
    return Fail(std::string(error.what()) + " (zordev --help lists the options)", kBadUsage);
  }
  // Tested before Run because --help is accepted without any --comN, and Run would go on to create
  // a server with no lines.
  if (options.showHelp) {
    std::cout << zordev::ServerUsageText();
    return 0;
  }
  try {
    // Catches what Run does not turn into an exit code itself.
    return Run(options);
  } catch (const std::exception& error) {
    return Fail(error.what(), kFailed);
  }
}
