// Code page 437, the PC's character set, as Unicode: for drawing the text screen and printing it.
#pragma once

#include <cstdint>
#include <string>

namespace zorpc {

// The Unicode character that the PC's video hardware shows for `code` (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t code);
// The code that shows as `character`; false when the code page has none.
bool UnicodeToCp437(char32_t character, uint8_t& code);
// UTF-8 of one character.
std::string Utf8(char32_t character);
// A row of screen cells: every byte shown as its character.
std::string Cp437CellsToUtf8(const std::string& cells);
// Text written by a program or kept in a file: CR LF and lone LF end lines, TAB stays, a lone CR
// is dropped, every other byte is shown as its character.
std::string Cp437TextToUtf8(const std::string& text);

}  // namespace zorpc
