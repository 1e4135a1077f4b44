// Pictures of an LCD double's custom glyphs, so that a person recognises them on a terminal.
#pragma once

#include <string>

#include "devices/lcd_double.h"

namespace zorpc {

// The character that looks like the glyph: a bar of eighths (U+2581 to U+2588) for rows lit
// from the bottom, a triangle for a triangle pointing left, right, up or down, a full block; the
// circled digit of its slot (U+24EA, U+2460 to U+2466) when nothing looks like it.
char32_t GlyphPicture(const dev::SerialLcd::Glyph& glyph, int slot);

// One row of the display as UTF-8: printable ASCII as it is, the codes 0 to 15 as the picture of
// their glyph slot, anything else as a middle dot.
std::string LcdRowPictures(const dev::SerialLcd& lcd, int row);

// The eight glyphs side by side, eight rows of five pixels each ('#' lit, '.' dark, as an LCD
// with 5-pixel cells shows them), under a line with the slot numbers.
std::string GlyphSheet(const dev::SerialLcd& lcd);

// One glyph in four rows of half blocks (U+2580, U+2584, U+2588), two pixel rows per row.
std::string GlyphHalfBlockRow(const dev::SerialLcd::Glyph& glyph, int row);

}  // namespace zorpc
