// The serial LCD doubles: command matching, the grid and its rendering as text.
#include "devices/lcd_double.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace dev {

namespace {

// Whether `a` is the start of `b` (or equal to it).
bool BeginsWith(const std::vector<uint8_t>& b, const std::vector<uint8_t>& a) {
  // The size test must come first, because std::equal reads as many bytes of `b` as `a` has.
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// MatchPending takes a command as soon as its prefix is complete, so a prefix that began a longer
// one would keep the longer one from ever matching. Two equal prefixes are refused too, since each
// begins the other.
void CheckCommandSet(const std::vector<LcdCommand>& commands) {
  for (size_t i = 0; i < commands.size(); ++i) {
    if (commands[i].prefix.empty()) throw std::invalid_argument("an LCD command needs a prefix");
    for (size_t j = 0; j < commands.size(); ++j) {
      if (i != j && BeginsWith(commands[j].prefix, commands[i].prefix)) {
        throw std::invalid_argument("one LCD command prefix begins another");
      }
    }
  }
}

// The stand-ins for glyph slots 0 to 7: circled digits zero to seven.
constexpr const char* kGlyphStandIns[8] = {"\u24EA", "\u2460", "\u2461", "\u2462",
                                           "\u2463", "\u2464", "\u2465", "\u2466"};
constexpr const char* kNoPicture = "\u00B7";
constexpr uint8_t kGlyphCodeEnd = 16;  // codes 0 to 15 show glyph slots

std::string Shown(uint8_t byte) {
  // Code 9 shows slot 9 % 8 = 1. The result can be several bytes long, so a rendered row may hold
  // more bytes than the display has columns.
  if (byte < kGlyphCodeEnd) return kGlyphStandIns[byte % 8];
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, char(byte));
  return kNoPicture;
}

}  // namespace

SerialLcd::SerialLcd(int width, int height, std::vector<LcdCommand> commands, uint8_t addressOffset)
    : width_(width),
      height_(height),
      commandSet_(std::move(commands)),
      addressOffset_(addressOffset) {
  // Both checks come before the prefixes are used: front() below needs a prefix that is not empty,
  // and the cursor needs at least one cell to stand on.
  if (width < 1 || height < 1) throw std::invalid_argument("an LCD has at least one cell");
  CheckCommandSet(commandSet_);
  for (const LcdCommand& command : commandSet_) commandStart_[command.prefix.front()] = true;
  ClearGrid();
}

void SerialLcd::OnLineSettings(uint32_t baud, uint8_t lcr) {
  baud_ = baud;
  lcr_ = lcr;
}

// A byte goes to the first state that claims it: the arguments of a current command, then a prefix
// being collected, then plain characters. Arguments come first so that a value such as FE is not
// taken for a new command. With FeLcd, FE 47 05 02 fills the prefix with two bytes, then two
// arguments, and runs on the last.
void SerialLcd::OnByteTransmitted(uint8_t byte) {
  ++bytes_;
  if (current_ != nullptr) {
    arguments_.push_back(byte);
    if (arguments_.size() == current_->argumentCount) Execute(*current_);
    return;
  }
  // A byte that begins no command is a character; the command set need not be searched.
  if (pending_.empty() && !commandStart_[byte]) {
    PutCharacter(byte);
    return;
  }
  pending_.push_back(byte);
  bool couldGrow = false;
  const LcdCommand* matched = MatchPending(couldGrow);
  if (matched != nullptr) {
    pending_.clear();
    // This points into commandSet_, whose elements stay put after construction. It is set before
    // Execute, which resets it to null.
    current_ = matched;
    // Without arguments there is no later byte to trigger the command, so it runs now.
    if (matched->argumentCount == 0) Execute(*matched);
  } else if (!couldGrow) {
    if (pending_.size() == 1) {
      PutCharacter(byte);
    } else {
      // The byte that broke the match is dropped with the rest: after FE, an unknown 41 counts as
      // one ignored sequence and no A appears.
      ++ignored_;
    }
    pending_.clear();
  }
}

// The command whose prefix the pending bytes are; `couldGrow` tells whether they begin one.
const LcdCommand* SerialLcd::MatchPending(bool& couldGrow) const {
  couldGrow = false;
  for (const LcdCommand& command : commandSet_) {
    // An exact match can return at once, because CheckCommandSet ruled out a longer prefix with
    // the same start. `couldGrow` matters only when the result is null.
    if (command.prefix == pending_) return &command;
    if (BeginsWith(command.prefix, pending_)) couldGrow = true;
  }
  return nullptr;
}

void SerialLcd::Execute(const LcdCommand& command) {
  // Counting comes before the action, so a move outside the grid adds to both commands_ and
  // ignored_.
  ++commands_;
  ++actionCounts_[command.action];
  switch (command.action) {
    case LcdAction::kClear:
      ClearGrid();
      break;
    case LcdAction::kHome:
      MoveTo(0, 0);
      break;
    case LcdAction::kGotoColumnRow:
      // Arguments count from 1 and MoveTo from 0. An argument of 0 becomes -1, which MoveTo
      // ignores.
      MoveTo(arguments_[0] - 1, arguments_[1] - 1);
      break;
    case LcdAction::kGotoAddress: {
      // The cast wraps the difference into 0 to 255. With offset 0x80 and width 20, byte 0x99
      // gives 25, which is column 5 of row 1; byte 0x10 gives 144, row 7, which a four-row grid
      // ignores.
      const int address = uint8_t(arguments_[0] - addressOffset_);
      MoveTo(address % width_, address / width_);
      break;
    }
    case LcdAction::kDefineGlyph:
      // Skipping the code leaves eight bytes, exactly one glyph, so this action needs an argument
      // count of 9.
      std::copy(arguments_.begin() + 1, arguments_.end(), glyphs_[arguments_[0] % 8].begin());
      break;
    case LcdAction::kBlockCursorOff:
      blockCursor_ = false;
      break;
    case LcdAction::kUnderlineCursorOff:
      underlineCursor_ = false;
      break;
    case LcdAction::kCursorsOff:
      blockCursor_ = underlineCursor_ = false;
      break;
  }
  // Clearing both puts OnByteTransmitted back to reading characters and prefixes.
  current_ = nullptr;
  arguments_.clear();
}

void SerialLcd::MoveTo(int column, int row) {
  // A bad position leaves both coordinates as they were instead of clamping them.
  if (column < 0 || column >= width_ || row < 0 || row >= height_) {
    ++ignored_;
    return;
  }
  cursorColumn_ = column;
  cursorRow_ = row;
}

void SerialLcd::PutCharacter(uint8_t byte) {
  ++characters_;
  cells_[size_t(cursorRow_ * width_ + cursorColumn_)] = byte;
  // The cursor is left on a valid cell after each write. On a 20 by 4 grid, a character at column
  // 19 of row 3 sends it to column 0 of row 0, and nothing scrolls.
  if (++cursorColumn_ < width_) return;
  cursorColumn_ = 0;
  cursorRow_ = (cursorRow_ + 1) % height_;
}

// The constructor also relies on this to give cells_ its size. Glyphs and the shown state of the
// cursors are untouched.
void SerialLcd::ClearGrid() {
  cells_.assign(size_t(width_ * height_), ' ');
  cursorColumn_ = cursorRow_ = 0;
}

uint8_t SerialLcd::Cell(int column, int row) const {
  if (column < 1 || column > width_ || row < 1 || row > height_) {
    throw std::out_of_range("no such LCD cell");
  }
  // On a 20-column display, column 5 of row 2 is index 1 * 20 + 5 - 1 = 24.
  return cells_[size_t((row - 1) * width_ + column - 1)];
}

std::string SerialLcd::Row(int row) const {
  std::string bytes;
  for (int column = 1; column <= width_; ++column) bytes += char(Cell(column, row));
  return bytes;
}

std::string SerialLcd::RenderRow(int row) const {
  std::string text;
  for (int column = 1; column <= width_; ++column) text += Shown(Cell(column, row));
  return text;
}

std::string SerialLcd::Render() const {
  const std::string edge = std::string("+").append(size_t(width_), '-') + "+\n";
  std::string text = edge;
  for (int row = 1; row <= height_; ++row) text.append("|").append(RenderRow(row)).append("|\n");
  return text + edge;
}

uint64_t SerialLcd::CommandsReceived(LcdAction action) const {
  // A lookup with find adds no entry, so this can stay const and report 0 for an action not yet
  // received.
  auto found = actionCounts_.find(action);
  return found == actionCounts_.end() ? 0 : found->second;
}

// ---- The two command sets ----

FeLcd::FeLcd(int width, int height)
    : SerialLcd(width, height,
                {{{0xFE, 0x58}, 0, LcdAction::kClear},
                 {{0xFE, 0x47}, 2, LcdAction::kGotoColumnRow},
                 {{0xFE, 0x4E}, 9, LcdAction::kDefineGlyph},
                 {{0xFE, 0x54}, 0, LcdAction::kBlockCursorOff},
                 {{0xFE, 0x4B}, 0, LcdAction::kUnderlineCursorOff},
                 {{0xFE, 0x48}, 0, LcdAction::kHome}}) {}

namespace {

void AddIfGiven(std::vector<LcdCommand>& commands, const std::vector<uint8_t>& prefix,
                size_t argumentCount, LcdAction action) {
  // An empty prefix would make CheckCommandSet throw, so an omitted command must not enter the
  // set.
  if (!prefix.empty()) commands.push_back({prefix, argumentCount, action});
}

std::vector<LcdCommand> AddressCommandSet(const AddressLcdOptions& options) {
  // The goto command is added without that test, so an empty gotoPrefix makes the constructor
  // throw.
  std::vector<LcdCommand> commands = {{options.gotoPrefix, 1, LcdAction::kGotoAddress}};
  AddIfGiven(commands, options.clear, 0, LcdAction::kClear);
  AddIfGiven(commands, options.hideCursor, 0, LcdAction::kCursorsOff);
  AddIfGiven(commands, options.defineGlyph, 9, LcdAction::kDefineGlyph);
  return commands;
}

}  // namespace

AddressLcd::AddressLcd(const AddressLcdOptions& options)
    : SerialLcd(options.width, options.height, AddressCommandSet(options), options.offset) {}

}  // namespace dev
