// Standard output and the text window of the simulated PC, written into text video memory.
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc.h"

namespace sim {

class Machine;

class Console {
 public:
  explicit Console(Machine& machine);

  // Standard output: at the cursor, in the current attribute, wrapping at the window's right edge
  // and scrolling the window at its bottom. CR goes to the window's first column, LF down a row,
  // BS one column back, BEL is ignored. Everything written is also kept in the transcript.
  void Write(TextView text);
  void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
  void GetWindow(uint8_t& left, uint8_t& top, uint8_t& right, uint8_t& bottom) const;
  void GotoXY(uint8_t column, uint8_t row);  // relative to the window; outside it: ignored
  uint8_t WhereX() const;
  uint8_t WhereY() const;
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t Attribute() const { return attribute_; }
  void ClearScreen();
  void ClearToLineEnd();
  // The screen changed shape (a video mode set): the window becomes the whole screen.
  void ResetWindow();

  // ---- For tests and the runner ----
  const std::string& Transcript() const { return transcript_; }
  void ClearTranscript() { transcript_.clear(); }
  // Cell at absolute 1-based column and row of the visible page.
  uint8_t CharAt(uint8_t column, uint8_t row) const;
  uint8_t AttributeAt(uint8_t column, uint8_t row) const;
  // One row as text (trailing blanks removed) and the whole screen framed, row per line.
  std::string RowText(uint8_t row) const;
  std::string ScreenText() const;
  uint16_t Columns() const;
  uint16_t Rows() const;
  uint16_t VideoSegment() const;

 private:
  uint32_t CellAddress(uint8_t column0, uint8_t row0) const;
  // Spaces in the current attribute into the cells of row0 from column first0 to last0.
  void BlankCells(uint8_t row0, uint8_t first0, uint8_t last0);
  void PutChar(uint8_t c);
  void NewLine();
  void ScrollWindowUp();
  uint8_t CursorColumn0() const;
  uint8_t CursorRow0() const;
  void SetCursor0(uint8_t column0, uint8_t row0);

  Machine& machine_;
  uint8_t left_ = 0, top_ = 0, right_ = 79, bottom_ = 24;  // 0-based, inclusive
  uint8_t attribute_ = 0x07;
  std::string transcript_;
};

}  // namespace sim
