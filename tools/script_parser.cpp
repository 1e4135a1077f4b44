// The script parser: each line becomes a step, or a ScriptError that names the line.
#include <cctype>
#include <charconv>
#include <istream>
#include <map>
#include <string_view>

#include "tools/key_map.h"
#include "tools/script.h"

namespace zorpc {

namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  return lower;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  }
  return true;
}

// Words split at blanks, up to a # that starts a word; "a quoted text" is one word, in which \"
// and \\ stand for " and \.
std::vector<Token> Tokens(std::string_view line, int number) {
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
      tokens.push_back(std::move(token));
    } else if (line[i] == '#') {
      break;  // a comment to the end of the line
    } else {
      const size_t end = std::min(line.size(), line.find_first_of(" \t\"", i));
      tokens.push_back({std::string(line.substr(i, end - i)), false});
      i = end;
    }
  }
  return tokens;
}

// Whether `text` is `name`, compared character by character: a string's == calls memcmp,
// which the sanitizers intercept, and each line is compared with many names.
bool Names(std::string_view text, const char* name) {
  size_t i = 0;
  for (; i < text.size(); ++i) {
    if (name[i] == '\0' || name[i] != text[i]) return false;
  }
  return name[i] == '\0';
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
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
      const std::string_view line = Trimmed(text);
      if (line.empty() || line[0] == '#') continue;
      Take(number, line, script);
    }
    if (open_ != nullptr) {
      throw ScriptError(open_->line, "'start " + open_->text + "' has no 'end'");
    }
    return script;
  }

 private:
  using Handler = void (Parser::*)(Step& step, std::vector<Token>& arguments);

  void Take(int number, std::string_view text, Script& script) {
    const size_t space = text.find_first_of(" \t");
    const std::string command = Lower(text.substr(0, space));
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : Trimmed(text.substr(space));
    if (Names(command, "end")) {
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
    const bool opens = step.kind == Step::kStart;
    into.push_back(std::move(step));
    if (opens) open_ = &into.back();
  }

  Step::Kind StepKindOf(int number, const std::string& command) {
    struct CommandName {
      const char* name;
      Step::Kind kind;
    };
    static constexpr CommandName kCommands[] = {
        {"run", Step::kRun},
        {"start", Step::kStart},
        {"type", Step::kType},
        {"press", Step::kPress},
        {"release", Step::kRelease},
        {"switch", Step::kSwitch},
        {"wait", Step::kWait},
        {"lcd", Step::kLcd},
        {"glyphs", Step::kGlyphs},
        {"screen", Step::kScreen},
        {"file", Step::kFile},
        {"output", Step::kOutput},
        {"echo", Step::kEcho},
        {"line", Step::kLine},
        {"int", Step::kInt},
        {"traffic", Step::kTraffic},
        {"player-keys", Step::kPlayerKeys},
        {"wait-peer", Step::kWaitPeer},
    };
    for (const CommandName& each : kCommands) {
      if (Names(command, each.name)) return each.kind;
    }
    throw ScriptError(number, "unknown command '" + command + "'");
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
      case Step::kOutput:
        return &Parser::TakeOutputForm;
      case Step::kLine:
      case Step::kTraffic:
        return &Parser::TakeAnyPort;
      case Step::kInt:
        return &Parser::TakeInterrupt;
      case Step::kWaitPeer:
        return &Parser::TakeListeningPort;
      default:
        return &Parser::TakeNothing;
    }
  }

  void TakeCommandLine(Step& step, const std::string& command, std::string_view rest) {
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
    // The texts of the errors are put together only when one is thrown.
    const auto some = [&device] { return std::string(device.article) + " " + device.noun; };
    if (!arguments.empty() && Lower(arguments[0].text).rfind("com", 0) == 0) {
      const std::string name = arguments[0].text;
      arguments.erase(arguments.begin());
      for (int port : ports) {
        if (Lower(name) == "com" + std::to_string(port)) {
          step.port = port;
          return;
        }
      }
      throw ScriptError(step.line, name + " has no " + device.noun +
                                       (ports.empty() ? "" : " (" + Joined(ports) + " has)"));
    }
    if (ports.empty()) {
      throw ScriptError(step.line, "no serial port has " + some() + " (bind one with --comN " +
                                       device.binding + ")");
    }
    if (ports.size() > 1) {
      throw ScriptError(step.line, Joined(ports) + " have " + some() + "; name one of them");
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
      if (SameIgnoringCase(name, control.name)) return control.control;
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
    std::optional<sim::Nanos> duration;
    try {
      if (arguments.size() == 1) duration = ParseDuration(arguments[0].text);
    } catch (const std::out_of_range& error) {
      throw ScriptError(step.line, error.what());
    }
    if (!duration) throw ScriptError(step.line, "'wait' needs one time, such as 500ms or 2s");
    step.duration = *duration;
  }

  void TakeLcdPort(Step& step, std::vector<Token>& arguments) {
    TakePort(step, arguments, LcdPorts(bindings_), kLcd);
    TakeNothing(step, arguments);
  }

  // Nothing: every row; "5": row 5; "3-7": rows 3 to 7; then "attributes" for the colours.
  void TakeRows(Step& step, std::vector<Token>& arguments) {
    if (!arguments.empty() && Lower(arguments.back().text) == "attributes") {
      step.attributes = true;
      arguments.pop_back();
    }
    if (arguments.empty()) return;
    const std::string& text = arguments[0].text;
    const size_t dash = text.find('-');
    const bool good = arguments.size() == 1 && Row(text.substr(0, dash), step.firstRow) &&
                      Row(dash == std::string::npos ? text : text.substr(dash + 1), step.lastRow) &&
                      step.firstRow <= step.lastRow;
    if (!good) {
      throw ScriptError(step.line,
                        "'screen' takes rows such as 5 or 3-7, from 1 to 50, and 'attributes'");
    }
  }

  static bool Row(const std::string& text, int& row) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    return error == std::errc() && end == text.data() + text.size() && row >= 1 && row <= 50;
  }

  void TakeOutputForm(Step& step, std::vector<Token>& arguments) {
    if (arguments.size() == 1 && Lower(arguments[0].text) == "raw") {
      step.raw = true;
      return;
    }
    if (!arguments.empty()) {
      throw ScriptError(step.line, "'output' takes nothing or 'raw' (the bytes as written)");
    }
  }

  // Nothing (every port) or COM1 to COM4.
  void TakeAnyPort(Step& step, std::vector<Token>& arguments) {
    if (arguments.empty()) return;
    const std::string name = Lower(arguments[0].text);
    if (arguments.size() != 1 || name.size() != 4 || name.rfind("com", 0) != 0 || name[3] < '1' ||
        name[3] > '4') {
      throw ScriptError(step.line, "'" + Command(step) + "' takes nothing or a port COM1 to COM4");
    }
    step.port = name[3] - '0';
  }

  void TakeListeningPort(Step& step, std::vector<Token>& arguments) {
    std::vector<int> listening;
    for (int port = 1; port <= 4; ++port) {
      if (bindings_[size_t(port - 1)].device == LineDevice::kTcpListen) listening.push_back(port);
    }
    static constexpr DeviceKind kListening{"a", "TCP port to listen on", "listen:PORT"};
    TakePort(step, arguments, listening, kListening);
    TakeNothing(step, arguments);
  }

  static std::string Command(const Step& step) {
    return step.kind == Step::kLine ? "line" : "traffic";
  }

  // "int F6 AX=0001 BX=1234": the vector and registers in hex, 16-bit or their halves.
  void TakeInterrupt(Step& step, std::vector<Token>& arguments) {
    step.regs.flags = kInterruptFlag;
    unsigned value = 0;
    if (arguments.empty() || !Hex(arguments[0].text, 0xFF, value)) {
      throw ScriptError(step.line,
                        "'int' needs a vector in hex, such as F6, and registers such "
                        "as AX=0001");
    }
    step.vector = uint8_t(value);
    for (size_t i = 1; i < arguments.size(); ++i) TakeRegister(step, arguments[i].text);
  }

  void TakeRegister(Step& step, const std::string& text) {
    struct Name {
      const char* name;
      uint16_t Regs::*word;
      int half;  // 0: the word, 1: the low byte, 2: the high byte
    };
    static constexpr Name kNames[] = {
        {"ax", &Regs::ax, 0}, {"bx", &Regs::bx, 0}, {"cx", &Regs::cx, 0}, {"dx", &Regs::dx, 0},
        {"si", &Regs::si, 0}, {"di", &Regs::di, 0}, {"bp", &Regs::bp, 0}, {"ds", &Regs::ds, 0},
        {"es", &Regs::es, 0}, {"al", &Regs::ax, 1}, {"bl", &Regs::bx, 1}, {"cl", &Regs::cx, 1},
        {"dl", &Regs::dx, 1}, {"ah", &Regs::ax, 2}, {"bh", &Regs::bx, 2}, {"ch", &Regs::cx, 2},
        {"dh", &Regs::dx, 2},
    };
    const size_t equals = text.find('=');
    const std::string name = Lower(text.substr(0, equals));
    for (const Name& each : kNames) {
      if (name != each.name) continue;
      unsigned value = 0;
      const unsigned largest = each.half == 0 ? 0xFFFF : 0xFF;
      if (equals == std::string::npos || !Hex(text.substr(equals + 1), largest, value)) break;
      uint16_t& word = step.regs.*each.word;
      if (each.half == 0) word = uint16_t(value);
      if (each.half == 1) SetLowByte(word, uint8_t(value));
      if (each.half == 2) SetHighByte(word, uint8_t(value));
      return;
    }
    throw ScriptError(step.line, "'" + text +
                                     "' is no register in hex, such as AX=0001 or "
                                     "DL=80 (AX BX CX DX SI DI BP DS ES and their halves)");
  }

  static bool Hex(const std::string& text, unsigned largest, unsigned& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           value <= largest;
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
  const size_t digits = text.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos) return std::nullopt;
  const std::string unit = text.substr(digits);
  const sim::Nanos scale = unit == "us"   ? sim::kMicrosecond
                           : unit == "ms" ? sim::kMillisecond
                           : unit == "s"  ? sim::kSecond
                                          : 0;
  if (scale == 0) return std::nullopt;
  // Counted against the longest time, digit by digit, so that no count overflows.
  const uint64_t largest = kLongestDuration / scale;
  uint64_t count = 0;
  for (size_t i = 0; i < digits; ++i) {
    count = count * 10 + uint64_t(text[i] - '0');
    if (count > largest) {
      throw std::out_of_range("'" + text + "' is too long a time; the longest is " +
                              std::to_string(kLongestDuration / sim::kSecond) + "s");
    }
  }
  return count * scale;
}

Script ParseScript(std::istream& in, const LineBindings& bindings) {
  return Parser(bindings).Parse(in);
}

}  // namespace zorpc
