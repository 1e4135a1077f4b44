// Script mode: a plain text of one command a line that runs programs, works the keyboard, the
// gamepad and the switches, lets virtual time pass and prints what the PC and its devices show.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "devices/gamepad_adapter.h"
#include "devices/switch_box.h"
#include "pc/sim/machine.h"
#include "tools/serial_bindings.h"

namespace zorpc {

class Prompt;

// A bad line, or a line that failed when it was carried out: "line N: what is wrong".
struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line(line) {}
  int line;
};

// A control of the gamepad adapter: a button, or the stick in one direction.
struct PadControl {
  enum Kind { kButton, kStickX, kStickY } kind = kButton;
  dev::PadButton button = dev::PadButton::kPrevTrack;
  dev::StickX x = dev::StickX::kCentre;
  dev::StickY y = dev::StickY::kCentre;
};

struct Step {
  enum Kind {
    kRun,         // text: a command line for the prompt, run to its end
    kStart,       // text: a program's command line; body: what happens while it runs
    kType,        // keys
    kPress,       // port, controls
    kRelease,     // port, controls (none: every control)
    kSwitch,      // port, pin, closed
    kWait,        // duration
    kLcd,         // port
    kGlyphs,      // port
    kScreen,      // firstRow, lastRow (0: the last row of the screen)
    kFile,        // text: a file of C:
    kOutput,      // what the last program wrote to standard output (raw: byte for byte)
    kEcho,        // text
    kLine,        // port (0: every port): the UART's line settings and modem control outputs
    kInt,         // vector, regs: a software interrupt, every register printed after it
    kTraffic,     // port (0: every port with some): bytes the device received since the last time
    kPlayerKeys,  // the keystrokes the player read since the last time
    kWaitPeer,    // port: waits in the host's time for a program to connect to its TCP port
  } kind = kRun;
  int line = 0;
  std::string text;
  std::vector<uint16_t> keys;
  int port = 0;
  std::vector<PadControl> controls;
  dev::SwitchPin pin = dev::SwitchPin::kDcd;
  bool closed = false;
  sim::Nanos duration = 0;
  int firstRow = 1, lastRow = 0;
  bool attributes = false;  // screen: each row's attributes too
  bool raw = false;         // output: the bytes as the program wrote them
  uint8_t vector = 0;
  Regs regs{};
  std::vector<Step> body;
};

using Script = std::vector<Step>;

// The first bad line of a script, and what is wrong with it.
struct ScriptFault {
  int line = 0;
  std::string what;
};

// A script read whole, or the fault that ended the reading (and no steps).
struct ParsedScript {
  Script script;
  std::optional<ScriptFault> fault;
};

// Reads a whole script. The bindings say which ports have which devices, so that a line that
// names a device no port has is a bad line.
ParsedScript ParseScriptText(std::string_view text, const LineBindings& bindings);

// ParseScriptText over all that `in` holds. Throws ScriptError for the first bad line.
Script ParseScript(std::istream& in, const LineBindings& bindings);

// The longest time a script or an option may give, so that no sum of times overflows the clock.
constexpr sim::Nanos kLongestDuration = 1000000 * sim::kSecond;

// "500ms", "2s", "250us": a virtual time; nothing when the text is none. Throws
// std::out_of_range saying so when the time is longer than kLongestDuration.
std::optional<sim::Nanos> ParseDuration(const std::string& text);

// Carries out a step that only works the serial devices or prints: press, release, switch, lcd,
// glyphs, echo. False, and nothing done, for any other step.
bool ActOnDevices(const Step& step, const SerialBindings& lines, std::ostream& out);

// Carries out a script on a machine, printing what its lines ask for to `out`.
class ScriptRunner {
 public:
  // `stallLimit`: how long a program may run on after the last step of its 'start' block that
  // was due (the machine stops it then), as long as the steps drive it.
  ScriptRunner(sim::Machine& pc, const SerialBindings& lines, Prompt& prompt, std::ostream& out,
               sim::Nanos stallLimit)
      : pc_(pc), lines_(lines), prompt_(prompt), out_(out), stallLimit_(stallLimit) {}

  // Throws ScriptError for a line that fails: a program that stops with a fault of the
  // simulation (a wait nothing ends, say), a file that is not there.
  void Run(const Script& script);

 private:
  struct Timeline;

  void Perform(const Step& step);  // a step at the prompt
  void Act(const Step& step);      // a step that takes no time, at the prompt or in a run
  void RunAtPrompt(const Step& step);
  void RunWithTimeline(const Step& step);
  void ContinueAt(sim::Nanos when, const std::shared_ptr<Timeline>& timeline);
  void Continue(const std::shared_ptr<Timeline>& timeline);
  void PrintScreen(const Step& step);
  void PrintFile(const Step& step);
  void PrintLineSettings(const Step& step);
  void PrintTraffic(const Step& step);
  void PrintPlayerKeys();
  void CallInterrupt(const Step& step);
  void AwaitPeer(const Step& step);

  sim::Machine& pc_;
  const SerialBindings& lines_;
  Prompt& prompt_;
  std::ostream& out_;
  sim::Nanos stallLimit_;
  std::optional<ScriptError> failedInRun_;  // a step that failed while a program ran
};

}  // namespace zorpc
