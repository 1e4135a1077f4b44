// The device server's command-line options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/sim/machine.h"
#include "tools/device_server.h"
#include "tools/options.h"

namespace zordev {

struct DeviceServerOptions {
  ServerOptions server;
  std::optional<std::string> script;          // non-interactive: a file, or "-" for standard input
  sim::Nanos awaitLimit = 30 * sim::kSecond;  // the longest an 'await' of a script waits
  bool showHelp = false;
};

// Reads the arguments after the program's name. Throws zorpc::UsageError naming the option and
// what is wrong with it; at least one line must be served.
DeviceServerOptions ParseServerOptions(const std::vector<std::string>& arguments);

// One --comN value: DEV@PORT (listened on; 0 for any free port) or DEV@connect:PORT.
ServedLine ParseServedLine(const std::string& text);

std::string ServerUsageText();

}  // namespace zordev
