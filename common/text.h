// String helpers of the configuration readers and command lines: trimming, capitals, numbers.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView

// `text` without the characters of code 32 or less at its end and at its start.
TextView TrimText(TextView text);

// The first `c` among the `count` characters from `from`; nullptr when none of them is `c`. The
// walk compares pointers, so that each character costs one comparison.
inline const char* FindChar(const char* from, uint16_t count, char c) {
  for (const char* const end = from + count; from != end; ++from) {
    if (*from == c) return from;
  }
  return nullptr;
}

// A copy of `text` with the letters a to z made capitals; every other character stays.
template <uint8_t N>
BoundedString<N> UpperText(const BoundedString<N>& text) {
  BoundedString<N> upper = text;
  for (uint8_t i = 0; i < upper.length; ++i) {
    if (upper.cells[i] >= 'a' && upper.cells[i] <= 'z') upper.cells[i] = char(upper.cells[i] - 32);
  }
  return upper;
}

// Reads `text` as a number: leading spaces, an optional sign, then decimal digits or "$" and
// hexadecimal digits, nothing else. The number is formed in 32 bits (its magnitude must fit
// into 32 unsigned bits; a sign negates it modulo 2^32) and `value` gets its low 16 bits.
// False (and `value` untouched) for any other character, an empty text or a number too large.
bool ReadDecimalValue(TextView text, uint16_t& value);
// The value of ReadDecimalValue, 0 for an invalid text.
uint16_t DecimalValue(TextView text);

// Whether `text` is exactly `literal`, letter case included.
bool TextEquals(TextView text, const char* literal);
// Whether `text` begins with `literal`, letter case included.
bool TextBeginsWith(TextView text, const char* literal);
