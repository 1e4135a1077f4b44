// The device server on a terminal: the first LCD and gamepad adapter live, worked with zorpc's
// gamepad keys, and each served line's connection.
#pragma once

#include "tools/device_server.h"

namespace zordev {

// Serves until Alt+x (or until `stop` is set, by a signal say). Throws std::runtime_error when
// standard input or output is no terminal.
void RunOnTerminal(DeviceServer& server, const volatile bool& stop);

}  // namespace zordev
