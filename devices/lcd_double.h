// Serial character LCD doubles: a character grid with eight custom glyphs, driven by a command
// set (the common FE-prefixed one, or one that addresses the cursor with a single byte).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pc/sim/uart.h"

namespace dev {

// What a command does once its bytes and arguments have arrived.
enum class LcdAction {
  kClear,          // every cell blank, cursor to the top left
  kHome,           // cursor to the top left
  kGotoColumnRow,  // two arguments: column, row, both from 1
  kGotoAddress,    // one argument: row x width + column + offset, rows and columns from 0
  kDefineGlyph,    // nine arguments: the code, then eight rows, top first, bit 0 rightmost
  kBlockCursorOff,
  kUnderlineCursorOff,
  kCursorsOff,  // block and underline
};

// One command: the bytes that introduce it and how many argument bytes follow them.
struct LcdCommand {
  std::vector<uint8_t> prefix;
  size_t argumentCount;
  LcdAction action;
};

// An LCD on a serial line. Bytes that do not start a command are characters: each is written at
// the cursor, which moves one cell to the right; past the end of a row it goes on at the start
// of the next row, and from the last row to the first, in reading order. A sequence that starts
// like a command and then matches none is dropped whole, as LCD modules drop unknown commands.
//
// The display starts blank with the cursor at the top left and both cursors (block and
// underline) shown. Glyphs live in eight slots; a glyph defined under code c goes to slot c mod 8,
// and the character codes 0 to 15 show slot code mod 8, as on the common LCD controllers whose
// codes 8 to 15 repeat 0 to 7.
class SerialLcd : public sim::SerialLine {
 public:
  using Glyph = std::array<uint8_t, 8>;

  // Throws std::invalid_argument for an empty grid, an empty prefix or two commands one of whose
  // prefixes begins the other.
  SerialLcd(int width, int height, std::vector<LcdCommand> commands, uint8_t addressOffset = 0);

  void OnByteTransmitted(uint8_t byte) override;
  void OnLineSettings(uint32_t baud, uint8_t lcr) override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The byte in a cell; columns and rows from 1.
  uint8_t Cell(int column, int row) const;
  // One row's bytes as they stand.
  std::string Row(int row) const;
  // One row as a person sees it: printable ASCII as it is, codes 0 to 15 as the circled digit of
  // their glyph slot (U+24EA, U+2460 to U+2466), anything else as a middle dot (U+00B7).
  std::string RenderRow(int row) const;
  // The whole display in a frame, one line per row:
  //   +--------------------+
  //   |Band name           |
  //   +--------------------+
  std::string Render() const;

  int CursorColumn() const { return cursorColumn_ + 1; }  // from 1
  int CursorRow() const { return cursorRow_ + 1; }
  bool BlockCursorShown() const { return blockCursor_; }
  bool UnderlineCursorShown() const { return underlineCursor_; }
  const Glyph& GlyphInSlot(int slot) const { return glyphs_.at(size_t(slot)); }

  uint64_t BytesReceived() const { return bytes_; }
  uint64_t CharactersReceived() const { return characters_; }
  // Commands recognised and complete, whether or not their arguments could be used.
  uint64_t CommandsReceived() const { return commands_; }
  uint64_t CommandsReceived(LcdAction action) const;
  // Unknown sequences, and commands whose position lies outside the grid (the cursor stays).
  uint64_t CommandsIgnored() const { return ignored_; }
  // The line settings last programmed into the UART: 0 before any.
  uint32_t LineBaud() const { return baud_; }
  uint8_t LineControl() const { return lcr_; }

 private:
  const LcdCommand* MatchPending(bool& couldGrow) const;
  void Execute(const LcdCommand& command);
  void MoveTo(int column, int row);  // from 0; outside the grid: ignored
  void PutCharacter(uint8_t byte);
  void ClearGrid();

  int width_;
  int height_;
  std::vector<LcdCommand> commandSet_;
  uint8_t addressOffset_;
  std::vector<uint8_t> cells_;  // row after row
  std::array<Glyph, 8> glyphs_{};
  int cursorColumn_ = 0;  // from 0
  int cursorRow_ = 0;
  bool blockCursor_ = true;
  bool underlineCursor_ = true;

  std::array<bool, 256> commandStart_{};  // the first bytes of the prefixes
  std::vector<uint8_t> pending_;          // bytes of a command prefix not yet complete
  const LcdCommand* current_ = nullptr;   // a command whose arguments are arriving
  std::vector<uint8_t> arguments_;

  uint64_t bytes_ = 0;
  uint64_t characters_ = 0;
  uint64_t commands_ = 0;
  uint64_t ignored_ = 0;
  std::map<LcdAction, uint64_t> actionCounts_;
  uint32_t baud_ = 0;
  uint8_t lcr_ = 0;
};

// The common FE-prefixed command set: FE 58 clear, FE 47 column row (from 1), FE 4E code and
// eight rows, FE 54 block cursor off, FE 4B underline cursor off, FE 48 home.
class FeLcd : public SerialLcd {
 public:
  explicit FeLcd(int width = 20, int height = 4);
};

// An LCD whose cursor is set by a prefix and one byte: row x width + column + offset (rows and
// columns from 0). An empty command leaves that function out.
struct AddressLcdOptions {
  int width = 20;
  int height = 4;
  std::vector<uint8_t> gotoPrefix = {0xFE, 0x47};
  uint8_t offset = 0x80;
  std::vector<uint8_t> clear = {0xFE, 0x58};
  std::vector<uint8_t> hideCursor = {0xFE, 0x54};
  std::vector<uint8_t> defineGlyph = {0xFE, 0x4E};
};

class AddressLcd : public SerialLcd {
 public:
  explicit AddressLcd(const AddressLcdOptions& options = {});
};

}  // namespace dev
