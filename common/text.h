// String helpers of the configuration readers and command lines: trimming, capitals, numbers.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView

// `text` without the characters of code 32 or less at its end and at its start.
TextView TrimText(TextView text);

// `c` made a capital when it is one of the letters a to z; every other character stays.
inline char UpperChar(char c) {
  return uint8_t(c - 'a') < 26 ? char(c - ('a' - 'A')) : c;  // one comparison for a to z
}

// A copy of `text` with the letters a to z made capitals; every other character stays.
template <uint8_t N>
BoundedString<N> UpperText(const BoundedString<N>& text) {
  BoundedString<N> upper = text;
  for (uint8_t i = 0; i < upper.length; ++i) upper.cells[i] = UpperChar(upper.cells[i]);
  return upper;
}

// Whether `a` and `b` are the same text when the letters a to z count as capitals.
bool SameIgnoringCase(TextView a, TextView b);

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
