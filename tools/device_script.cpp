// The device server's scripts: parsing (zorpc's parser for the device lines) and running.
#include "tools/device_script.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <map>
#include <ostream>
#include <thread>

#include "devices/lcd_double.h"

namespace zordev {

namespace {

using zorpc::ScriptError;
using zorpc::Step;

// The pause between two server steps, which keeps ServeFor from spinning.
constexpr auto kStepInterval = std::chrono::milliseconds(1);
constexpr size_t kBytesPerLine = 16;

// Words split at blanks, up to a # that starts a word; "a quoted text" is one word, in which \"
// and \\ stand for " and \. `quoted` tells which words were quoted.
std::vector<std::string> Words(const std::string& line, int number, std::vector<bool>& quoted) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(uint8_t(line[i]))) {
      ++i;
    } else if (line[i] == '"') {
      std::string word;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // The backslash is skipped and the character after it taken as it is, so an escaped quote
        // doesn't end the text.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word += line[i];
      }
      if (i == line.size()) throw ScriptError(number, "a quoted text has no closing \"");
      ++i;
      words.push_back(word);
      quoted.push_back(true);
    } else if (line[i] == '#') {
      break;
    } else {
      // Without a delimiter find_first_of gives npos, which min turns into the end of the line. A
      // quote also ends the word, so ab"c d" becomes ab and c d.
      const size_t end = std::min(line.size(), line.find_first_of(" \t\r\"", i));
      words.push_back(line.substr(i, end - i));
      quoted.push_back(false);
      i = end;
    }
  }
  return words;
}

bool IsLcd(zorpc::LineDevice device) {
  return device == zorpc::LineDevice::kFeLcd || device == zorpc::LineDevice::kAddressLcd;
}

// The ports that suit a line: any served one, or those with the device it needs.
std::vector<int> PortsFor(const ServedLines& lines, bool (*suits)(zorpc::LineDevice)) {
  std::vector<int> ports;
  for (int port = 1; port <= 4; ++port) {
    const zorpc::LineDevice device = lines[size_t(port - 1)].device.device;
    if (device != zorpc::LineDevice::kNone && (suits == nullptr || suits(device))) {
      ports.push_back(port);
    }
  }
  return ports;
}

// COMn when the line names one (and drops it from `words`), else the only port that suits.
int TakePort(std::vector<std::string>& words, const ServedLines& lines,
             bool (*suits)(zorpc::LineDevice), const std::string& what, int number) {
  const std::vector<int> ports = PortsFor(lines, suits);
  if (words.size() > 1 && words[1].size() == 4 &&
      (words[1].rfind("COM", 0) == 0 || words[1].rfind("com", 0) == 0)) {
    // Any fourth character is let through here; COMx or COM9 gives a number that isn't in `ports`
    // and is refused below.
    const int port = words[1][3] - '0';
    if (std::find(ports.begin(), ports.end(), port) == ports.end()) {
      throw ScriptError(number, words[1] + " serves no " + what);  // "COM3 serves no LCD"
    }
    // With the port gone, the caller finds its own arguments at words[1] whether or not a port was
    // named.
    words.erase(words.begin() + 1);
    return port;
  }
  if (ports.size() != 1) {
    throw ScriptError(number, ports.empty() ? "no line serves any " + what
                                            : "several lines could be meant; name one (COMn)");
  }
  return ports.front();
}

ServerStep ParseAwait(std::vector<std::string> words, const std::vector<bool>& quoted,
                      const ServedLines& lines, int number) {
  ServerStep step;
  step.kind = ServerStep::kAwait;
  step.line = number;
  const std::string condition = words.size() > 1 ? words[1] : "";
  // Removes the condition so that a port comes right after "await", where TakePort looks for it.
  // For a bare "await" the range is empty and the line fails below as an unknown condition.
  words.erase(words.begin() + 1, words.begin() + std::min<ptrdiff_t>(2, ptrdiff_t(words.size())));
  if (condition == "connected" || condition == "gone") {
    step.condition = condition == "connected" ? ServerStep::kConnected : ServerStep::kGone;
    step.port = TakePort(words, lines, nullptr, "device", number);
  } else if (condition == "started") {
    step.condition = ServerStep::kStarted;
    step.port = TakePort(
        words, lines, [](zorpc::LineDevice d) { return d == zorpc::LineDevice::kGamepad; },
        "gamepad adapter", number);
  } else if (condition == "lcd") {
    step.condition = ServerStep::kLcdText;
    step.port = TakePort(words, lines, IsLcd, "LCD", number);
    // `quoted` still counts the words removed from `words`, so only its last entry can be relied
    // on here. It belongs to the text, as removals happen nearer the front.
    if (words.size() != 2 || !quoted.back()) {
      throw ScriptError(number, "await lcd needs one \"TEXT\" to wait for");
    }
    step.text = words[1];
    return step;
  } else {
    throw ScriptError(number, "await connected, gone, started or lcd, not '" + condition + "'");
  }
  if (words.size() != 1) throw ScriptError(number, "'" + words[1] + "' is too much here");
  return step;
}

ServerStep ParseReceived(std::vector<std::string> words, const ServedLines& lines, int number) {
  ServerStep step;
  step.kind = ServerStep::kReceived;
  step.line = number;
  step.port = TakePort(words, lines, nullptr, "device", number);
  if (words.size() != 1) throw ScriptError(number, "'" + words[1] + "' is too much here");
  return step;
}

// The zorpc steps that need no PC.
bool ForDevices(Step::Kind kind) {
  switch (kind) {
    case Step::kPress:
    case Step::kRelease:
    case Step::kSwitch:
    case Step::kWait:
    case Step::kLcd:
    case Step::kGlyphs:
    case Step::kEcho:
      return true;
    default:
      return false;
  }
}

zorpc::LineBindings DeviceBindings(const ServedLines& lines) {
  zorpc::LineBindings bindings;
  for (size_t i = 0; i < lines.size(); ++i) bindings[i] = lines[i].device;
  return bindings;
}

}  // namespace

// The lines of its own are parsed here; the others go to zorpc's parser in a text where this
// parser's lines are left blank, so that its line numbers stay those of the script.
ServerScript ParseServerScript(std::istream& in, const ServedLines& lines) {
  // Keyed by line number, so the steps of both parsers come out in script order.
  std::map<int, ServerStep> steps;
  std::string deviceLines;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::vector<bool> quoted;
    std::vector<std::string> words = Words(line, number, quoted);
    if (!words.empty() && words[0] == "await") {
      steps[number] = ParseAwait(words, quoted, lines, number);
    } else if (!words.empty() && words[0] == "received") {
      steps[number] = ParseReceived(words, lines, number);
    } else {
      deviceLines += line;
    }
    // Added for each line, including those left blank, to keep the two line counts equal.
    deviceLines += "\n";
  }
  zorpc::ParsedScript parsed = zorpc::ParseScriptText(deviceLines, DeviceBindings(lines));
  if (parsed.fault) throw ScriptError(parsed.fault->line, parsed.fault->what);
  for (Step& device : parsed.script) {
    if (!ForDevices(device.kind)) {
      throw ScriptError(device.line, "this line needs a PC; the device server has none");
    }
    // The kind stays at its default, kDevice. The line number is copied so that both sorts of step
    // carry it in the same place.
    ServerStep step;
    step.line = device.line;
    step.device = std::move(device);
    steps[step.line] = std::move(step);
  }
  ServerScript script;
  for (auto& [number, step] : steps) script.push_back(std::move(step));
  return script;
}

// Steps at least once, even for a duration of 0, and checks the clock only after the pause, so it
// may run slightly over.
void ServeFor(DeviceServer& server, sim::Nanos duration) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::nanoseconds(duration);
  do {
    server.Step();
    std::this_thread::sleep_for(kStepInterval);
  } while (std::chrono::steady_clock::now() < end);
}

void ServerScriptRunner::Run(const ServerScript& script) {
  for (const ServerStep& step : script) Perform(step);
  out_.flush();
}

void ServerScriptRunner::Perform(const ServerStep& step) {
  switch (step.kind) {
    case ServerStep::kDevice:
      if (step.device.kind == Step::kWait) {
        // Shows what has been printed so far before a wait that may be long.
        out_.flush();
        ServeFor(server_, step.device.duration);
      } else {
        zorpc::ActOnDevices(step.device, server_.Devices(), out_);
      }
      return;
    case ServerStep::kAwait: {
      out_.flush();
      const auto end = std::chrono::steady_clock::now() + std::chrono::nanoseconds(awaitLimit_);
      // The condition is tested before the limit, so an await that already holds passes at once,
      // whatever the limit. Each round then makes one server step and one short pause.
      while (!Holds(step)) {
        if (std::chrono::steady_clock::now() > end) {
          throw ScriptError(step.line, "what it awaits did not come within the await limit");
        }
        ServeFor(server_, 0);
      }
      return;
    }
    case ServerStep::kReceived:
      PrintReceived(step.port);
      return;
  }
}

// Dereferences the port and its device without a check: TakePort has accepted only served ports
// whose device suits the condition. A script has to run against the lines it was parsed for.
bool ServerScriptRunner::Holds(const ServerStep& step) const {
  const GuestPort& port = *server_.Port(step.port);
  switch (step.condition) {
    case ServerStep::kConnected:
      return port.Connected();
    case ServerStep::kGone:
      // The connection count tells a guest that has left from one that hasn't come yet; both are
      // unconnected.
      return port.Connections() > 0 && !port.Connected();
    case ServerStep::kStarted:
      return server_.Devices().Gamepad(step.port)->Started();
    case ServerStep::kLcdText: {
      const dev::SerialLcd& lcd = *server_.Devices().Lcd(step.port);
      for (int row = 1; row <= lcd.Height(); ++row) {
        // Rows are searched one by one, so a text that runs over from one row to the next isn't
        // found.
        if (lcd.Row(row).find(step.text) != std::string::npos) return true;
      }
      return false;
    }
  }
  return false;
}

void ServerScriptRunner::PrintReceived(int port) {
  const std::vector<uint8_t>& bytes = server_.Port(port)->Received();
  out_ << "COM" << port << " received " << bytes.size() << " bytes\n";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Room for two digits and the terminating null.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    // A line ends after each 16th byte and after the last: 20 bytes give rows of 16 and 4, and 16
    // bytes give one row without a blank line after it. With no bytes only the heading is printed.
    out_ << hex << ((i + 1) % kBytesPerLine == 0 || i + 1 == bytes.size() ? "\n" : " ");
  }
}

}  // namespace zordev
