// Glyph pictures: bars recognised by rule, other shapes by the nearest of a few drawn ones.
#include "tools/glyph_art.h"

#include <array>
#include <bit>
#include <cstdint>

#include "tools/cp437.h"

namespace zorpc {

namespace {

constexpr int kGlyphWidth = 5;  // pixels an LCD cell shows: the five low bits of each row
constexpr uint8_t kPixelMask = 0x1F;
// At most this many of the forty pixels may differ from a drawn shape for it to be taken.
constexpr int kMostDifferentPixels = 6;

struct Shape {
  char32_t character;
  std::array<uint8_t, 8> rows;
};

constexpr std::array<Shape, 5> kShapes = {{
    {U'\u25C0', {0x02, 0x06, 0x0E, 0x1E, 0x0E, 0x06, 0x02, 0x00}},  // pointing left
    {U'\u25B6', {0x08, 0x0C, 0x0E, 0x0F, 0x0E, 0x0C, 0x08, 0x00}},  // pointing right
    {U'\u25B2', {0x00, 0x04, 0x04, 0x0E, 0x0E, 0x1F, 0x1F, 0x00}},  // pointing up
    {U'\u25BC', {0x00, 0x1F, 0x1F, 0x0E, 0x0E, 0x04, 0x04, 0x00}},  // pointing down
    {U'\u2588', {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F}},  // all lit
}};

// Rows fully lit from the bottom up, an empty bottom row allowed (the LCD's cursor row); 0 when
// the glyph is not such a bar.
int BarHeight(const dev::SerialLcd::Glyph& glyph) {
  int last = 7;
  if ((glyph[7] & kPixelMask) == 0) last = 6;
  int height = 0;
  for (int row = last; row >= 0 && (glyph[size_t(row)] & kPixelMask) == kPixelMask; --row) {
    ++height;
  }
  for (int row = last - height; row >= 0; --row) {
    if ((glyph[size_t(row)] & kPixelMask) != 0) return 0;
  }
  return height;
}

int DifferentPixels(const dev::SerialLcd::Glyph& glyph, const std::array<uint8_t, 8>& rows) {
  int count = 0;
  for (size_t row = 0; row < 8; ++row) {
    count += std::popcount(unsigned((glyph[row] ^ rows[row]) & kPixelMask));
  }
  return count;
}

char32_t CircledDigit(int slot) {
  return slot == 0 ? U'\u24EA' : char32_t(0x2460 + slot - 1);
}

bool Lit(const dev::SerialLcd::Glyph& glyph, int row, int column) {
  return (glyph[size_t(row)] >> (kGlyphWidth - 1 - column) & 1) != 0;
}

}  // namespace

char32_t GlyphPicture(const dev::SerialLcd::Glyph& glyph, int slot) {
  if (const int height = BarHeight(glyph); height > 0 && height < 8) {
    return char32_t(0x2580 + height);
  }
  const Shape* nearest = nullptr;
  int fewest = kMostDifferentPixels + 1;
  for (const Shape& shape : kShapes) {
    const int different = DifferentPixels(glyph, shape.rows);
    if (different < fewest) {
      fewest = different;
      nearest = &shape;
    }
  }
  return nearest != nullptr ? nearest->character : CircledDigit(slot);
}

std::string LcdRowPictures(const dev::SerialLcd& lcd, int row) {
  std::string text;
  for (int column = 1; column <= lcd.Width(); ++column) {
    const uint8_t code = lcd.Cell(column, row);
    if (code >= 0x20 && code < 0x7F) {
      text += char(code);
    } else if (code < 16) {
      const int slot = code % 8;
      text += Utf8(GlyphPicture(lcd.GlyphInSlot(slot), slot));
    } else {
      text += Utf8(U'\u00B7');
    }
  }
  return text;
}

std::string GlyphSheet(const dev::SerialLcd& lcd) {
  std::string text;
  for (int slot = 0; slot < 8; ++slot) text += std::to_string(slot) + "     ";
  text.resize(text.size() - 5);
  text += "\n";
  for (int row = 0; row < 8; ++row) {
    for (int slot = 0; slot < 8; ++slot) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        text += Lit(lcd.GlyphInSlot(slot), row, column) ? '#' : '.';
      }
      text += slot < 7 ? " " : "\n";
    }
  }
  return text;
}

std::string GlyphHalfBlockRow(const dev::SerialLcd::Glyph& glyph, int row) {
  std::string text;
  for (int column = 0; column < kGlyphWidth; ++column) {
    const bool top = Lit(glyph, 2 * row, column);
    const bool bottom = Lit(glyph, 2 * row + 1, column);
    text += top && bottom ? Utf8(U'\u2588')
            : top         ? Utf8(U'\u2580')
            : bottom      ? Utf8(U'\u2584')
                          : std::string(" ");
  }
  return text;
}

}  // namespace zorpc
