// The device server's scripts: the device lines of zorpc's scripts (press, release, switch,
// lcd, glyphs, echo, wait) in wall-clock time, and lines that wait for what the guest does.
//
//   await connected [COMn]   until the guest's port is connected
//   await gone [COMn]        until a guest that was connected has left (the emulator ended)
//   await started [COMn]     until the gamepad adapter has received its start command
//   await lcd [COMn] "TEXT"  until a row of the LCD holds TEXT
//   received [COMn]          prints the bytes the guest has sent, in hex, 16 a line
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "pc/sim/machine.h"
#include "tools/device_server.h"
#include "tools/script.h"

namespace zordev {

struct ServerStep {
  enum Kind { kDevice, kAwait, kReceived } kind = kDevice;
  enum Condition { kConnected, kGone, kStarted, kLcdText } condition = kConnected;
  int line = 0;
  zorpc::Step device;  // kDevice
  int port = 0;        // kAwait, kReceived
  std::string text;    // kLcdText
};

using ServerScript = std::vector<ServerStep>;

// Reads a whole script for the lines served. Throws zorpc::ScriptError for the first bad line.
ServerScript ParseServerScript(std::istream& in, const ServedLines& lines);

// Carries out a script while the server serves, printing what its lines ask for to `out`.
class ServerScriptRunner {
 public:
  ServerScriptRunner(DeviceServer& server, std::ostream& out, sim::Nanos awaitLimit)
      : server_(server), out_(out), awaitLimit_(awaitLimit) {}

  // Throws zorpc::ScriptError for an 'await' that the limit ends.
  void Run(const ServerScript& script);

 private:
  void Perform(const ServerStep& step);
  bool Holds(const ServerStep& step) const;
  void Serve(sim::Nanos duration);
  void PrintReceived(int port);

  DeviceServer& server_;
  std::ostream& out_;
  sim::Nanos awaitLimit_;
};

// Serves for `duration` of wall-clock time, stepping the server about every millisecond.
void ServeFor(DeviceServer& server, sim::Nanos duration);

}  // namespace zordev
