// The script parser: each line becomes a step, or the fault that names the line. A bad line is
// reported as a value, not thrown, so that a caller that reads many bad texts pays for no
// exception.
#include <bit>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <istream>
#include <iterator>
#include <span>
#include <string_view>

#include "tools/folded_name.h"
#include "tools/key_map.h"
#include "tools/script.h"

namespace zorpc {

namespace {

// A word of a line. Its text is a view into the line, or, for a quoted text with escapes, into
// the parser's buffer of unescaped texts.
struct Token {
  std::string_view text;
  bool quoted = false;
};

using Arguments = std::span<const Token>;

// The words of the line being read. The first kWordsInPlace stand in the list itself, so that
// reading a script takes no heap block for them; a longer line's words all move to the heap.
class Words {
 public:
  void Clear() {
    count_ = 0;
    more_.clear();
  }

  void Add(const Token& token) {
    if (count_ < kWordsInPlace) {
      inPlace_[count_++] = token;
      return;
    }
    if (more_.empty()) more_.assign(inPlace_, inPlace_ + kWordsInPlace);
    more_.push_back(token);
    ++count_;
  }

  Arguments All() const {
    return count_ <= kWordsInPlace ? Arguments(inPlace_, count_) : Arguments(more_);
  }

 private:
  static constexpr size_t kWordsInPlace = 16;

  Token inPlace_[kWordsInPlace];
  size_t count_ = 0;
  std::vector<Token> more_;
};

// What each character is to the parser. A character's kind is looked up in a table, one test a
// character, instead of compared with each character of the kind.
enum CharacterKind : uint8_t {
  kBlank = 1,      // ' ' and tab: end a command
  kTrimmed = 2,    // the blanks and '\r': what a line is trimmed of
  kSpace = 4,      // the C locale's white space: what separates words
  kEndsWord = 8,   // a blank or '"': what ends an unquoted word
  kInQuotes = 16,  // '"' and '\': what ends or escapes within a quoted text
};

// The kinds of each value of a character, indexed directly: no call and no bounds check stand
// between a character and its kinds.
struct CharacterKinds {
  uint8_t of[256];
};

constexpr CharacterKinds kKinds = [] {
  CharacterKinds kinds{};
  for (const char c : {' ', '\t'}) kinds.of[uint8_t(c)] |= kBlank | kTrimmed | kEndsWord;
  kinds.of[uint8_t('\r')] |= kTrimmed;
  for (char c = '\t'; c <= '\r'; ++c) kinds.of[uint8_t(c)] |= kSpace;
  kinds.of[uint8_t(' ')] |= kSpace;
  kinds.of[uint8_t('"')] |= kEndsWord | kInQuotes;
  kinds.of[uint8_t('\\')] |= kInQuotes;
  return kinds;
}();

bool Is(char c, CharacterKind kind) {
  return (kKinds.of[uint8_t(c)] & kind) != 0;
}

// The texts of `parts` one after another, put together in one string of their size.
std::string Concatenated(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text.append(part);
  return text;
}

// "unknown command 'name'" with the name in lower case, put together in one string.
std::string UnknownCommand(std::string_view command) {
  constexpr std::string_view kBefore = "unknown command '";
  std::string what;
  what.reserve(kBefore.size() + command.size() + 1);
  what.append(kBefore).append(command).append(1, '\'');
  char* const end = what.data() + what.size() - 1;
  for (char* c = what.data() + kBefore.size(); c != end; ++c) *c = LowerAscii(*c);
  return what;
}

// Whether `text` is `name` in any letter case. The loops here and below walk pointers and
// compare characters themselves: the library's comparisons call memcmp, which the sanitizers
// intercept, for names of a few letters, and each line is compared with several names.
bool SameIgnoringCase(std::string_view text, std::string_view name) {
  if (text.size() != name.size()) return false;
  const char* other = name.data();
  for (const char& c : text) {
    if (LowerAscii(c) != LowerAscii(*other++)) return false;
  }
  return true;
}

bool StartsIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() &&
         SameIgnoringCase(std::string_view(text.data(), start.size()), start);
}

// The characters from `first` up to `last` without the blanks and '\r' at either end.
std::string_view Trimmed(const char* first, const char* last) {
  while (first != last && Is(*first, kTrimmed)) ++first;
  while (last != first && Is(last[-1], kTrimmed)) --last;
  return std::string_view(first, last);
}

// The end of the line that starts at `start`: its '\n', or `end` for a last line without one.
// A block search, so that no character of a line is compared on its own to find it.
const char* LineEnd(const char* start, const char* end) {
  const void* newline = std::memchr(start, '\n', size_t(end - start));
  return newline != nullptr ? static_cast<const char*>(newline) : end;
}

// Where the line after the one that ends at `lineEnd` starts.
const char* NextLine(const char* lineEnd, const char* end) {
  return lineEnd == end ? end : lineEnd + 1;
}

std::string Joined(std::span<const int> ports) {
  std::string text;
  for (int port : ports) text += (text.empty() ? "COM" : ", COM") + std::to_string(port);
  return text;
}

// The name "COMn" of a port, in any letter case.
bool NamesPort(std::string_view text, int port) {
  return text.size() == 4 && StartsIgnoringCase(text, "com") && text[3] == char('0' + port);
}

using ControlNames = NameTable<PadControl, 6>;
using dev::PadButton;
constexpr ControlNames::Named kControlNames[] = {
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
constexpr ControlNames kControls(kControlNames);

// " PrevTrack NextTrack ...": the names of the controls, as an error lists them.
std::string_view ControlNamesListed() {
  static const std::string listed = [] {
    std::string names;
    for (const ControlNames::Named& each : kControlNames) names.append(" ").append(each.name);
    return names;
  }();
  return listed;
}

struct CommandName {
  std::string_view name;
  Step::Kind kind;
};

constexpr CommandName kCommands[] = {
    {"echo", Step::kEcho},       {"file", Step::kFile},
    {"glyphs", Step::kGlyphs},   {"int", Step::kInt},
    {"lcd", Step::kLcd},         {"line", Step::kLine},
    {"output", Step::kOutput},   {"player-keys", Step::kPlayerKeys},
    {"press", Step::kPress},     {"release", Step::kRelease},
    {"run", Step::kRun},         {"screen", Step::kScreen},
    {"start", Step::kStart},     {"switch", Step::kSwitch},
    {"traffic", Step::kTraffic}, {"type", Step::kType},
    {"wait", Step::kWait},       {"wait-peer", Step::kWaitPeer},
};

// What a command word names: a kind of step, or the 'end' of a run.
struct KnownCommand {
  bool isEnd = false;
  Step::Kind kind = Step::kRun;
};

// The known commands, looked up by the word that starts a line, in any letter case.
constexpr auto kKnownCommands = [] {
  using Table = NameTable<KnownCommand, 6>;
  Table::Named named[std::size(kCommands) + 1] = {{"end", {true}}};
  for (size_t i = 0; i < std::size(kCommands); ++i) {
    named[i + 1] = {kCommands[i].name, {false, kCommands[i].kind}};
  }
  return Table(named);
}();

std::string_view CommandOf(Step::Kind kind) {
  for (const CommandName& each : kCommands) {
    if (each.kind == kind) return each.name;
  }
  return {};
}

enum class TimeReading { kNone, kTime, kTooLong };

// "500ms", "2s", "250us": a count of digits, then its unit.
TimeReading ReadDuration(std::string_view text, sim::Nanos& time) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits == text.size()) return TimeReading::kNone;
  const std::string_view unit = text.substr(digits);
  const sim::Nanos scale = unit == "us"   ? sim::kMicrosecond
                           : unit == "ms" ? sim::kMillisecond
                           : unit == "s"  ? sim::kSecond
                                          : 0;
  if (scale == 0) return TimeReading::kNone;
  // Counted against the longest time, digit by digit, so that no count overflows.
  const uint64_t largest = kLongestDuration / scale;
  uint64_t count = 0;
  for (size_t i = 0; i < digits; ++i) {
    count = count * 10 + uint64_t(text[i] - '0');
    if (count > largest) return TimeReading::kTooLong;
  }
  time = count * scale;
  return TimeReading::kTime;
}

std::string TooLongATime(std::string_view text) {
  return Concatenated({"'", text, "' is too long a time; the longest is ",
                       std::to_string(kLongestDuration / sim::kSecond), "s"});
}

bool HasListener(LineDevice device) {
  return device == LineDevice::kTcpListen;
}

// The ports, 1 to 4 ascending, whose lines have one kind of device, held in place: finding them
// takes no heap block.
class PortList {
 public:
  PortList(const LineBindings& bindings, bool (*has)(LineDevice)) {
    for (int port = 1; port <= 4; ++port) {
      if (has(bindings[size_t(port - 1)].device)) ports_[count_++] = port;
    }
  }

  std::span<const int> All() const { return {ports_, count_}; }

 private:
  int ports_[4] = {};
  size_t count_ = 0;
};

// The high bit of each byte of `word` that is a line feed, exactly: the low seven bits of any
// other byte, after the line feed is taken away, carry into its high bit when 7Fh is added to
// them, and no byte carries into the next.
constexpr uint64_t LineFeedBits(uint64_t word) {
  constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
  const uint64_t other = word ^ 0x0A0A0A0A0A0A0A0Au;
  return ~(((other & kLows) + kLows) | other) & ~kLows;
}
static_assert(LineFeedBits(0x0A0B0A09FF0A8A00u) == 0x8000800000800000u);

// The most steps `text` can make: its lines that are not empty, counted as the line feeds that
// follow another character, eight characters at a time, with no comparison a character. The
// text is read as if line feeds followed it, so that a last line without one counts too.
size_t LinesWithText(std::string_view text) {
  constexpr size_t kSpan = sizeof(uint64_t);
  const char* const data = text.data();
  const size_t whole = text.size() / kSpan * kSpan;
  size_t count = 0;
  uint64_t feedBefore = 0x80;  // the line feed bit of the character before, in the lowest byte:
                               // the text starts as after a line feed
  const auto countIn = [&](uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const uint64_t feeds = LineFeedBits(word);
    count += size_t(std::popcount(feeds & ~((feeds << 8) | feedBefore)));
    feedBefore = feeds >> 56;
  };
  for (size_t at = 0; at != whole; at += kSpan) {
    uint64_t word;
    std::memcpy(&word, data + at, kSpan);
    countIn(word);
  }
  uint64_t last = 0x0A0A0A0A0A0A0A0Au;  // the rest, and line feeds after it
  if (whole != text.size()) std::memcpy(&last, data + whole, text.size() - whole);
  countIn(last);
  return count;
}

class Parser {
 public:
  explicit Parser(const LineBindings& bindings) : bindings_(bindings) {}

  ParsedScript Parse(std::string_view text) {
    const char* const end = text.data() + text.size();
    end_ = end;
    int number = 1;
    for (const char* start = text.data(); start != end; ++number) {
      if (*start == '\n') {  // an empty line: nothing to search for or trim
        ++start;
        continue;
      }
      const char* const lineEnd = LineEnd(start, end);
      const std::string_view line = Trimmed(start, lineEnd);
      start = NextLine(lineEnd, end);
      if (line.empty() || line[0] == '#') continue;
      if (!Take(number, line)) return Failed();
    }
    if (InRun()) {
      const Step& open = steps_[open_];
      Fail(open.line, Concatenated({"'start ", open.text, "' has no 'end'"}));
      return Failed();
    }
    return ParsedScript{std::move(steps_), {}};
  }

 private:
  using Handler = bool (Parser::*)(Step& step, Arguments arguments);

  static constexpr size_t kNoRun = SIZE_MAX;

  // Notes the first bad line; false, so that a reader can return it.
  bool Fail(int line, std::string what) {
    fault_ = ScriptFault{line, std::move(what)};
    return false;
  }

  ParsedScript Failed() { return ParsedScript{{}, std::move(fault_)}; }

  bool InRun() const { return open_ != kNoRun; }

  bool Take(int number, std::string_view text) {
    const FoldedName word = FoldedWordOf(text);
    const char* const end = text.data() + text.size();
    const char* blank = text.data() + word.size;
    if (word.size == kFoldedSpan) {  // longer than any command: only its error names it whole
      while (blank != end && !Is(*blank, kBlank)) ++blank;
    }
    const std::string_view rest = Trimmed(blank, end);
    const KnownCommand* const known = kKnownCommands.Find(word);
    if (known == nullptr) {
      return Fail(number, UnknownCommand(std::string_view(text.data(), blank)));
    }
    if (known->isEnd) return TakeEnd(number, rest);
    // Room for a step a line from here on, made with the first step, so that a text whose first
    // command is bad takes none: no step is moved while the script grows, and the steps of a
    // run are gathered after their 'start' until its 'end' (see TakeEnd).
    if (steps_.capacity() == 0) {
      steps_.reserve(LinesWithText(std::string_view(text.data(), size_t(end_ - text.data()))));
    }
    // The step is made in its place; a bad line discards the whole script with it.
    Step& step = steps_.emplace_back();
    step.kind = known->kind;
    step.line = number;
    if (step.kind == Step::kRun || step.kind == Step::kStart || step.kind == Step::kEcho) {
      if (!TakeCommandLine(step, rest)) return false;
    } else if (!Tokenize(rest, number) || !(this->*HandlerOf(step.kind))(step, words_.All())) {
      return false;
    }
    if (step.kind == Step::kStart) open_ = steps_.size() - 1;
    return true;
  }

  // The steps of a run stand after their 'start' until its 'end', which moves them into the
  // run's body at once: the body is made once, to its size, instead of growing step by step.
  bool TakeEnd(int number, std::string_view rest) {
    if (!InRun()) return Fail(number, "'end' without a 'start' before it");
    if (!rest.empty()) return Fail(number, "'end' takes nothing after it");
    const auto first = steps_.begin() + std::ptrdiff_t(open_ + 1);
    steps_[open_].body.assign(std::make_move_iterator(first),
                              std::make_move_iterator(steps_.end()));
    steps_.erase(first, steps_.end());
    open_ = kNoRun;
    return true;
  }

  // Words split at blanks, up to a # that starts a word; "a quoted text" is one word, in which \"
  // and \\ stand for " and \. The words are left in words_.
  bool Tokenize(std::string_view line, int number) {
    words_.Clear();
    unescaped_.clear();
    const char* const end = line.data() + line.size();
    const char* at = line.data();
    while (at != end) {
      if (Is(*at, kSpace)) {
        ++at;
      } else if (*at == '"') {
        const char* const first = ++at;
        bool escapes = false;
        for (; at != end; ++at) {
          if (!Is(*at, kInQuotes)) continue;
          if (*at == '"') break;
          if (at + 1 != end) {  // a '\' escapes the next character, when there is one
            ++at;
            escapes = true;
          }
        }
        if (at == end) return Fail(number, "a quoted text has no closing \"");
        const std::string_view inside(first, at);
        words_.Add({escapes ? Unescaped(inside, line.size()) : inside, true});
        ++at;
      } else if (*at == '#') {
        break;  // a comment to the end of the line
      } else {
        const char* const first = at;
        while (at != end && !Is(*at, kEndsWord)) ++at;
        words_.Add({std::string_view(first, at), false});
      }
    }
    return true;
  }

  // Unescapes a quoted text of a line of `lineSize` characters into unescaped_. The buffer gets
  // room for the whole line with the first text, so that it never moves and its views stay good.
  std::string_view Unescaped(std::string_view quoted, size_t lineSize) {
    unescaped_.reserve(lineSize);
    const size_t first = unescaped_.size();
    // The characters between escapes go in as blocks, each escaped one on its own.
    const char* from = quoted.data();
    const char* const end = from + quoted.size();
    for (const char* at = from; at != end; ++at) {
      if (*at == '\\' && at + 1 != end) {
        unescaped_.append(from, at);
        from = ++at;
      }
    }
    unescaped_.append(from, end);
    return std::string_view(unescaped_).substr(first);
  }

  static Handler HandlerOf(Step::Kind kind) {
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

  bool TakeCommandLine(Step& step, std::string_view rest) {
    if (step.kind != Step::kEcho && rest.empty()) {
      return Fail(step.line, Concatenated({"'", CommandOf(step.kind),
                                           "' needs a command line, such as PINSTAT 2 /E"}));
    }
    if (step.kind != Step::kEcho && InRun()) {
      const Step& open = steps_[open_];
      return Fail(step.line,
                  Concatenated({"'", CommandOf(step.kind), "' inside the run of '", open.text,
                                "' (line ", std::to_string(open.line), "); end that run first"}));
    }
    step.text = rest;
    return true;
  }

  bool TakeNothing(Step& step, Arguments arguments) {
    if (arguments.empty()) return true;
    return Fail(step.line, Concatenated({"'", arguments[0].text, "' is not expected here"}));
  }

  bool TakeKeys(Step& step, Arguments arguments) {
    if (arguments.empty()) return Fail(step.line, "'type' needs keys, such as Esc or \"abc\"");
    size_t count = 0;  // a key for each character of a quoted text, else a key a word
    for (const Token& token : arguments) count += token.quoted ? token.text.size() : 1;
    step.keys.reserve(count);
    for (const Token& token : arguments) {
      if (token.quoted) {
        for (char c : token.text) {
          const auto word = KeyWordForCharacter(c);
          if (!word) {
            return Fail(step.line, "a quoted text may hold only what a US keyboard types");
          }
          step.keys.push_back(*word);
        }
      } else if (const auto word = KeyWordFor(token.text)) {
        step.keys.push_back(*word);
      } else {
        return Fail(step.line,
                    Concatenated({"'", token.text, "' is no key name (zorpc --keys lists them)"}));
      }
    }
    return true;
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

  // The ports with one kind of device, found the first time a line asks for them.
  std::span<const int> Known(std::optional<PortList>& ports, bool (*has)(LineDevice)) {
    if (!ports) ports.emplace(bindings_, has);
    return ports->All();
  }

  // Takes the port named first off `arguments`.
  bool TakePort(Step& step, Arguments& arguments, std::span<const int> ports,
                const DeviceKind& device) {
    // The texts of the errors are put together only when one is thrown.
    if (!arguments.empty() && StartsIgnoringCase(arguments[0].text, "com")) {
      const std::string_view name = arguments[0].text;
      arguments = arguments.subspan(1);
      for (int port : ports) {
        if (NamesPort(name, port)) {
          step.port = port;
          return true;
        }
      }
      if (ports.empty()) return Fail(step.line, Concatenated({name, " has no ", device.noun}));
      return Fail(step.line,
                  Concatenated({name, " has no ", device.noun, " (", Joined(ports), " has)"}));
    }
    if (ports.empty()) {
      return Fail(step.line, Concatenated({"no serial port has ", device.article, " ", device.noun,
                                           " (bind one with --comN ", device.binding, ")"}));
    }
    if (ports.size() > 1) {
      return Fail(step.line, Concatenated({Joined(ports), " have ", device.article, " ",
                                           device.noun, "; name one of them"}));
    }
    step.port = ports[0];
    return true;
  }

  bool TakeControls(Step& step, Arguments arguments) {
    if (!TakePort(step, arguments, Known(gamepadPorts_, HasGamepad), kGamepad)) return false;
    if (step.kind == Step::kRelease && arguments.size() == 1 &&
        SameIgnoringCase(arguments[0].text, "all")) {
      return true;  // no controls: every one
    }
    if (arguments.empty()) {
      return Fail(step.line, Concatenated({"'", CommandOf(step.kind),
                                           "' needs gamepad controls, such as Play or Left"}));
    }
    step.controls.reserve(arguments.size());
    for (const Token& token : arguments) {
      const PadControl* control = kControls.Find(token.text);
      if (control == nullptr) {
        return Fail(step.line, Concatenated({"'", token.text, "' is no gamepad control; they are",
                                             ControlNamesListed()}));
      }
      step.controls.push_back(*control);
    }
    return true;
  }

  bool TakeSwitch(Step& step, Arguments arguments) {
    if (!TakePort(step, arguments, Known(switchBoxPorts_, HasSwitchBox), kSwitchBox)) return false;
    using PinNames = NameTable<dev::SwitchPin, 4>;
    static constexpr PinNames::Named kPinNames[] = {
        {"dcd", dev::SwitchPin::kDcd}, {"1", dev::SwitchPin::kDcd},   {"dsr", dev::SwitchPin::kDsr},
        {"6", dev::SwitchPin::kDsr},   {"cts", dev::SwitchPin::kCts}, {"8", dev::SwitchPin::kCts},
        {"ri", dev::SwitchPin::kRi},   {"9", dev::SwitchPin::kRi},
    };
    static constexpr PinNames kPins(kPinNames);
    const dev::SwitchPin* const pin =
        arguments.size() == 2 ? kPins.Find(arguments[0].text) : nullptr;
    const bool closed = arguments.size() == 2 && SameIgnoringCase(arguments[1].text, "closed");
    if (pin == nullptr || (!closed && !SameIgnoringCase(arguments[1].text, "open"))) {
      return Fail(step.line,
                  "'switch' needs a pin (DCD, DSR, CTS, RI or 1, 6, 8, 9) and open or closed");
    }
    step.pin = *pin;
    step.closed = closed;
    return true;
  }

  bool TakeDuration(Step& step, Arguments arguments) {
    const TimeReading reading =
        arguments.size() == 1 ? ReadDuration(arguments[0].text, step.duration) : TimeReading::kNone;
    if (reading == TimeReading::kTooLong) return Fail(step.line, TooLongATime(arguments[0].text));
    if (reading == TimeReading::kNone) {
      return Fail(step.line, "'wait' needs one time, such as 500ms or 2s");
    }
    return true;
  }

  bool TakeLcdPort(Step& step, Arguments arguments) {
    return TakePort(step, arguments, Known(lcdPorts_, HasLcd), kLcd) &&
           TakeNothing(step, arguments);
  }

  // Nothing: every row; "5": row 5; "3-7": rows 3 to 7; then "attributes" for the colours.
  bool TakeRows(Step& step, Arguments arguments) {
    if (!arguments.empty() && SameIgnoringCase(arguments.back().text, "attributes")) {
      step.attributes = true;
      arguments = arguments.first(arguments.size() - 1);
    }
    if (arguments.empty()) return true;
    const std::string_view text = arguments[0].text;
    const size_t dash = text.find('-');
    const bool good = arguments.size() == 1 && Row(text.substr(0, dash), step.firstRow) &&
                      Row(dash == std::string::npos ? text : text.substr(dash + 1), step.lastRow) &&
                      step.firstRow <= step.lastRow;
    if (good) return true;
    return Fail(step.line, "'screen' takes rows such as 5 or 3-7, from 1 to 50, and 'attributes'");
  }

  static bool Row(std::string_view text, int& row) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    return error == std::errc() && end == text.data() + text.size() && row >= 1 && row <= 50;
  }

  bool TakeOutputForm(Step& step, Arguments arguments) {
    if (arguments.size() == 1 && SameIgnoringCase(arguments[0].text, "raw")) {
      step.raw = true;
      return true;
    }
    if (arguments.empty()) return true;
    return Fail(step.line, "'output' takes nothing or 'raw' (the bytes as written)");
  }

  // Nothing (every port) or COM1 to COM4.
  bool TakeAnyPort(Step& step, Arguments arguments) {
    if (arguments.empty()) return true;
    const std::string_view name = arguments[0].text;
    if (arguments.size() != 1 || name.size() != 4 || !StartsIgnoringCase(name, "com") ||
        name[3] < '1' || name[3] > '4') {
      return Fail(step.line, Concatenated({"'", CommandOf(step.kind),
                                           "' takes nothing or a port COM1 to COM4"}));
    }
    step.port = name[3] - '0';
    return true;
  }

  bool TakeListeningPort(Step& step, Arguments arguments) {
    static constexpr DeviceKind kListening{"a", "TCP port to listen on", "listen:PORT"};
    return TakePort(step, arguments, Known(listeningPorts_, HasListener), kListening) &&
           TakeNothing(step, arguments);
  }

  // "int F6 AX=0001 BX=1234": the vector and registers in hex, 16-bit or their halves.
  bool TakeInterrupt(Step& step, Arguments arguments) {
    step.regs.flags = kInterruptFlag;
    unsigned value = 0;
    if (arguments.empty() || !Hex(arguments[0].text, 0xFF, value)) {
      return Fail(step.line,
                  "'int' needs a vector in hex, such as F6, and registers such as AX=0001");
    }
    step.vector = uint8_t(value);
    for (const Token& argument : arguments.subspan(1)) {
      if (!TakeRegister(step, argument.text)) return false;
    }
    return true;
  }

  bool TakeRegister(Step& step, std::string_view text) {
    struct Register {
      uint16_t Regs::*word = nullptr;
      int half = 0;  // 0: the word, 1: the low byte, 2: the high byte
    };
    using RegisterNames = NameTable<Register, 6>;
    static constexpr RegisterNames::Named kNames[] = {
        {"ax", {&Regs::ax, 0}}, {"bx", {&Regs::bx, 0}}, {"cx", {&Regs::cx, 0}},
        {"dx", {&Regs::dx, 0}}, {"si", {&Regs::si, 0}}, {"di", {&Regs::di, 0}},
        {"bp", {&Regs::bp, 0}}, {"ds", {&Regs::ds, 0}}, {"es", {&Regs::es, 0}},
        {"al", {&Regs::ax, 1}}, {"bl", {&Regs::bx, 1}}, {"cl", {&Regs::cx, 1}},
        {"dl", {&Regs::dx, 1}}, {"ah", {&Regs::ax, 2}}, {"bh", {&Regs::bx, 2}},
        {"ch", {&Regs::cx, 2}}, {"dh", {&Regs::dx, 2}},
    };
    static constexpr RegisterNames kRegisters(kNames);
    const size_t equals = text.find('=');
    const Register* const named = kRegisters.Find(text.substr(0, equals));
    unsigned value = 0;
    if (named != nullptr && equals != std::string::npos &&
        Hex(text.substr(equals + 1), named->half == 0 ? 0xFFFF : 0xFF, value)) {
      uint16_t& word = step.regs.*named->word;
      if (named->half == 0) word = uint16_t(value);
      if (named->half == 1) SetLowByte(word, uint8_t(value));
      if (named->half == 2) SetHighByte(word, uint8_t(value));
      return true;
    }
    return Fail(step.line, Concatenated({"'", text,
                                         "' is no register in hex, such as AX=0001 or DL=80 (AX BX "
                                         "CX DX SI DI BP DS ES and their halves)"}));
  }

  static bool Hex(std::string_view text, unsigned largest, unsigned& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           value <= largest;
  }

  bool TakeFileName(Step& step, Arguments arguments) {
    if (arguments.size() != 1) return Fail(step.line, "'file' needs one file name of C:");
    step.text = arguments[0].text;
    return true;
  }

  const LineBindings& bindings_;
  const char* end_ = nullptr;  // the end of the whole text
  Script steps_;               // the script so far, and the steps of the open run after its start
  size_t open_ = kNoRun;       // where the 'start' is whose run the lines go into, until its 'end'
  ScriptFault fault_;          // the bad line, once one is found
  Words words_;                // the words of the line being read
  std::string unescaped_;      // the quoted texts of the line that had escapes
  std::optional<PortList> lcdPorts_, gamepadPorts_, switchBoxPorts_, listeningPorts_;
};

}  // namespace

std::optional<sim::Nanos> ParseDuration(const std::string& text) {
  sim::Nanos time = 0;
  switch (ReadDuration(text, time)) {
    case TimeReading::kTime:
      return time;
    case TimeReading::kTooLong:
      throw std::out_of_range(TooLongATime(text));
    case TimeReading::kNone:
      break;
  }
  return std::nullopt;
}

ParsedScript ParseScriptText(std::string_view text, const LineBindings& bindings) {
  return Parser(bindings).Parse(text);
}

Script ParseScript(std::istream& in, const LineBindings& bindings) {
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ParsedScript parsed = ParseScriptText(text, bindings);
  if (parsed.fault) throw ScriptError(parsed.fault->line, parsed.fault->what);
  return std::move(parsed.script);
}

}  // namespace zorpc
