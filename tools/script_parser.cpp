// The script parser: each line becomes a step, or a ScriptError that names the line.
#include <cctype>
#include <charconv>
#include <istream>
#include <map>

#include "tools/key_map.h"
#include "tools/script.h"

namespace zorpc {

namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// Words split at blanks, up to a # that starts a word; "a quoted text" is one word, in which \"
// and \\ stand for " and \.
std::vector<Token> Tokens(const std::string& line, int number) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(uint8_t(line[i]))) {
      ++i;
    } else if (line[i] == '"') {
      Token token{"", true};
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        token.text += line[i];
      }
      if (i == line.size()) throw ScriptError(number, "a quoted text has no closing \"");
      ++i;
      tokens.push_back(token);
    } else if (line[i] == '#') {
      break;  // a comment to the end of the line
    } else {
      const size_t end = std::min(line.size(), line.find_first_of(" \t\"", i));
      tokens.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return tokens;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Joined(const std::vector<int>& ports) {
  std::string text;
  for (int port : ports) text += (text.empty() ? "COM" : ", COM") + std::to_string(port);
  return text;
}

struct ControlName {
  const char* name;
  PadControl control;
};

const std::vector<ControlName>& ControlNames() {
  using dev::PadButton;
  static const std::vector<ControlName> names = {
      {"PrevTrack", {PadControl::kButton, PadButton::kPrevTrack}},
      {"NextTrack", {PadControl::kButton, PadButton::kNextTrack}},
      {"Stop", {PadControl::kButton, PadButton::kStop}},
      {"Play", {PadControl::kButton, PadButton::kPlay}},
      {"PrevDisc", {PadControl::kButton, PadButton::kPrevDisc}},
      {"NextDisc", {PadControl::kButton, PadButton::kNextDisc}},
      {"PrevDir", {PadControl::kButton, PadButton::kPrevDir}},
      {"NextDir", {PadControl::kButton, PadButton::kNextDir}},
      {"Select", {PadControl::kButton, PadButton::kSelect}},
      {"Start", {PadControl::kButton, PadButton::kStart}},
      {"Left", {PadControl::kStickX, {}, dev::StickX::kLeft}},
      {"Right", {PadControl::kStickX, {}, dev::StickX::kRight}},
      {"Up", {PadControl::kStickY, {}, {}, dev::StickY::kUp}},
      {"Down", {PadControl::kStickY, {}, {}, dev::StickY::kDown}},
  };
  return names;
}

class Parser {
 public:
  explicit Parser(const LineBindings& bindings) : bindings_(bindings) {}

  Script Parse(std::istream& in) {
    Script script;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      text = Trimmed(text);
      if (text.empty() || text[0] == '#') continue;
      Take(number, text, script);
    }
    if (open_ != nullptr) {
      throw ScriptError(open_->line, "'start " + open_->text + "' has no 'end'");
    }
    return script;
  }

 private:
  using Handler = void (Parser::*)(Step& step, std::vector<Token>& arguments);

  void Take(int number, const std::string& text, Script& script) {
    const size_t space = text.find_first_of(" \t");
    const std::string command = Lower(text.substr(0, space));
    const std::string rest = space == std::string::npos ? "" : Trimmed(text.substr(space));
    if (command == "end") {
      if (open_ == nullptr) throw ScriptError(number, "'end' without a 'start' before it");
      if (!rest.empty()) throw ScriptError(number, "'end' takes nothing after it");
      open_ = nullptr;
      return;
    }
    Step step;
    step.kind = StepKindOf(number, command);
    step.line = number;
    if (step.kind == Step::kRun || step.kind == Step::kStart || step.kind == Step::kEcho) {
      TakeCommandLine(step, command, rest);
    } else {
      std::vector<Token> arguments = Tokens(rest, number);
      (this->*HandlerOf(step.kind))(step, arguments);
    }
    Script& into = open_ != nullptr ? open_->body : script;
    into.push_back(step);
    if (step.kind == Step::kStart) open_ = &into.back();
  }

  Step::Kind StepKindOf(int number, const std::string& command) {
    static const std::map<std::string, Step::Kind> kCommands = {
        {"run", Step::kRun},       {"start", Step::kStart},     {"type", Step::kType},
        {"press", Step::kPress},   {"release", Step::kRelease}, {"switch", Step::kSwitch},
        {"wait", Step::kWait},     {"lcd", Step::kLcd},         {"glyphs", Step::kGlyphs},
        {"screen", Step::kScreen}, {"file", Step::kFile},       {"output", Step::kOutput},
        {"echo", Step::kEcho},
    };
    const auto found = kCommands.find(command);
    if (found == kCommands.end()) throw ScriptError(number, "unknown command '" + command + "'");
    return found->second;
  }

  Handler HandlerOf(Step::Kind kind) {
    switch (kind) {
      case Step::kType:
        return &Parser::TakeKeys;
      case Step::kPress:
      case Step::kRelease:
        return &Parser::TakeControls;
      case Step::kSwitch:
        return &Parser::TakeSwitch;
      case Step::kWait:
        return &Parser::TakeDuration;
      case Step::kLcd:
      case Step::kGlyphs:
        return &Parser::TakeLcdPort;
      case Step::kScreen:
        return &Parser::TakeRows;
      case Step::kFile:
        return &Parser::TakeFileName;
      default:
        return &Parser::TakeNothing;
    }
  }

  void TakeCommandLine(Step& step, const std::string& command, const std::string& rest) {
    if (step.kind != Step::kEcho && rest.empty()) {
      throw ScriptError(step.line, "'" + command + "' needs a command line, such as PINSTAT 2 /E");
    }
    if (step.kind != Step::kEcho && open_ != nullptr) {
      throw ScriptError(step.line, "'" + command + "' inside the run of '" + open_->text +
                                       "' (line " + std::to_string(open_->line) +
                                       "); end that run first");
    }
    step.text = rest;
  }

  void TakeNothing(Step& step, std::vector<Token>& arguments) {
    if (!arguments.empty()) {
      throw ScriptError(step.line, "'" + arguments[0].text + "' is not expected here");
    }
  }

  void TakeKeys(Step& step, std::vector<Token>& arguments) {
    if (arguments.empty())
      throw ScriptError(step.line, "'type' needs keys, such as Esc or \"abc\"");
    for (const Token& token : arguments) {
      if (token.quoted) {
        for (char c : token.text) {
          const auto word = KeyWordForCharacter(c);
          if (!word) {
            throw ScriptError(step.line, "a quoted text may hold only what a US keyboard types");
          }
          step.keys.push_back(*word);
        }
      } else if (const auto word = KeyWordFor(token.text)) {
        step.keys.push_back(*word);
      } else {
        throw ScriptError(step.line,
                          "'" + token.text + "' is no key name (zorpc --keys lists them)");
      }
    }
  }

  // An optional COMn first, else the only port with such a device.
  struct DeviceKind {
    const char* article;
    const char* noun;
    const char* binding;  // the option's value that puts one on a line
  };
  static constexpr DeviceKind kLcd{"an", "LCD", "fe-lcd"};
  static constexpr DeviceKind kGamepad{"a", "gamepad adapter", "gamepad"};
  static constexpr DeviceKind kSwitchBox{"a", "switch box", "switch-box"};

  void TakePort(Step& step, std::vector<Token>& arguments, const std::vector<int>& ports,
                const DeviceKind& device) {
    const std::string noun = device.noun;
    const std::string some = std::string(device.article) + " " + noun;
    if (!arguments.empty() && Lower(arguments[0].text).rfind("com", 0) == 0) {
      const std::string name = arguments[0].text;
      arguments.erase(arguments.begin());
      for (int port : ports) {
        if (Lower(name) == "com" + std::to_string(port)) {
          step.port = port;
          return;
        }
      }
      throw ScriptError(step.line, name + " has no " + noun +
                                       (ports.empty() ? "" : " (" + Joined(ports) + " has)"));
    }
    if (ports.empty()) {
      throw ScriptError(step.line, "no serial port has " + some + " (bind one with --comN " +
                                       device.binding + ")");
    }
    if (ports.size() > 1) {
      throw ScriptError(step.line, Joined(ports) + " have " + some + "; name one of them");
    }
    step.port = ports[0];
  }

  void TakeControls(Step& step, std::vector<Token>& arguments) {
    TakePort(step, arguments, GamepadPorts(bindings_), kGamepad);
    if (step.kind == Step::kRelease && arguments.size() == 1 && Lower(arguments[0].text) == "all") {
      return;  // no controls: every one
    }
    if (arguments.empty()) {
      throw ScriptError(step.line,
                        "'" + std::string(step.kind == Step::kPress ? "press" : "release") +
                            "' needs gamepad controls, such as Play or Left");
    }
    for (const Token& token : arguments) step.controls.push_back(ControlOf(step, token.text));
  }

  PadControl ControlOf(const Step& step, const std::string& name) {
    for (const ControlName& control : ControlNames()) {
      if (Lower(name) == Lower(control.name)) return control.control;
    }
    std::string known;
    for (const ControlName& control : ControlNames()) known += std::string(" ") + control.name;
    throw ScriptError(step.line, "'" + name + "' is no gamepad control; they are" + known);
  }

  void TakeSwitch(Step& step, std::vector<Token>& arguments) {
    TakePort(step, arguments, SwitchBoxPorts(bindings_), kSwitchBox);
    static const std::map<std::string, dev::SwitchPin> kPins = {
        {"dcd", dev::SwitchPin::kDcd}, {"1", dev::SwitchPin::kDcd},   {"dsr", dev::SwitchPin::kDsr},
        {"6", dev::SwitchPin::kDsr},   {"cts", dev::SwitchPin::kCts}, {"8", dev::SwitchPin::kCts},
        {"ri", dev::SwitchPin::kRi},   {"9", dev::SwitchPin::kRi},
    };
    const auto pin = arguments.size() == 2 ? kPins.find(Lower(arguments[0].text)) : kPins.end();
    const std::string state = arguments.size() == 2 ? Lower(arguments[1].text) : "";
    if (pin == kPins.end() || (state != "closed" && state != "open")) {
      throw ScriptError(step.line,
                        "'switch' needs a pin (DCD, DSR, CTS, RI or 1, 6, 8, 9) and "
                        "open or closed");
    }
    step.pin = pin->second;
    step.closed = state == "closed";
  }

  void TakeDuration(Step& step, std::vector<Token>& arguments) {
    const auto duration = arguments.size() == 1 ? ParseDuration(arguments[0].text) : std::nullopt;
    if (!duration) throw ScriptError(step.line, "'wait' needs one time, such as 500ms or 2s");
    step.duration = *duration;
  }

  void TakeLcdPort(Step& step, std::vector<Token>& arguments) {
    TakePort(step, arguments, LcdPorts(bindings_), kLcd);
    TakeNothing(step, arguments);
  }

  // Nothing: every row; "5": row 5; "3-7": rows 3 to 7.
  void TakeRows(Step& step, std::vector<Token>& arguments) {
    if (arguments.empty()) return;
    const std::string& text = arguments[0].text;
    const size_t dash = text.find('-');
    const bool good = arguments.size() == 1 && Row(text.substr(0, dash), step.firstRow) &&
                      Row(dash == std::string::npos ? text : text.substr(dash + 1), step.lastRow) &&
                      step.firstRow <= step.lastRow;
    if (!good) throw ScriptError(step.line, "'screen' takes rows such as 5 or 3-7, from 1 to 50");
  }

  static bool Row(const std::string& text, int& row) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    return error == std::errc() && end == text.data() + text.size() && row >= 1 && row <= 50;
  }

  void TakeFileName(Step& step, std::vector<Token>& arguments) {
    if (arguments.size() != 1) throw ScriptError(step.line, "'file' needs one file name of C:");
    step.text = arguments[0].text;
  }

  const LineBindings& bindings_;
  Step* open_ = nullptr;  // the 'start' whose run the lines go into, until its 'end'
};

}  // namespace

std::optional<sim::Nanos> ParseDuration(const std::string& text) {
  uint64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  const std::string unit(end, text.data() + text.size());
  if (unit == "us") return count * sim::kMicrosecond;
  if (unit == "ms") return count * sim::kMillisecond;
  if (unit == "s") return count * sim::kSecond;
  return std::nullopt;
}

Script ParseScript(std::istream& in, const LineBindings& bindings) {
  return Parser(bindings).Parse(in);
}

}  // namespace zorpc
