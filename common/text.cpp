// String helpers: trimming, the number reader, exact comparisons and comparisons in any case.
#include "common/text.h"

#include <cstring>  // memcmp, strlen

namespace {

// The value of `c` as a digit of `base` (10 or 16, either letter case); false if it is none.
bool DigitValue(char c, uint8_t base, uint8_t& digit) {
  if (c >= '0' && c <= '9') {
    digit = uint8_t(c - '0');
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    digit = uint8_t(c - 'A' + 10);
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    digit = uint8_t(c - 'a' + 10);
  } else {
    return false;
  }
  return true;
}

// number <- number * base + digit; false when the result would not fit into 32 bits. The limits
// are constants so that 16-bit code needs no 32-bit division helper.
bool AppendDigit(uint32_t& number, uint8_t base, uint8_t digit) {
  if (base == 16) {
    if (number > 0x0FFFFFFFu) return false;
    number = (number << 4) | digit;
    return true;
  }
  constexpr uint32_t kLastSafe = 429496729u;  // (2^32 - 1) div 10
  if (number > kLastSafe || (number == kLastSafe && digit > 5)) return false;
  number = number * 10 + digit;
  return true;
}

}  // namespace

// Names are mostly sought in the case they are written in: one block comparison settles those.
bool SameIgnoringCase(TextView a, TextView b) {
  if (a.length != b.length) return false;
  if (memcmp(a.chars, b.chars, a.length) == 0) return true;
  for (uint16_t i = 0; i < a.length; ++i) {
    if (UpperChar(a.chars[i]) != UpperChar(b.chars[i])) return false;
  }
  return true;
}

TextView TrimText(TextView text) {
  uint16_t end = text.length;
  while (end > 0 && uint8_t(text.chars[end - 1]) <= 32) --end;
  uint16_t start = 0;
  while (start < end && uint8_t(text.chars[start]) <= 32) ++start;
  return TextView{text.chars + start, uint16_t(end - start)};
}

bool ReadDecimalValue(TextView text, uint16_t& value) {
  uint16_t i = 0;
  while (i < text.length && text.chars[i] == ' ') ++i;
  const bool negative = i < text.length && text.chars[i] == '-';
  if (i < text.length && (text.chars[i] == '+' || negative)) ++i;
  uint8_t base = 10;
  if (i < text.length && text.chars[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.length) return false;  // no digit at all
  uint32_t number = 0;
  for (; i < text.length; ++i) {
    uint8_t digit = 0;
    if (!DigitValue(text.chars[i], base, digit) || !AppendDigit(number, base, digit)) return false;
  }
  if (negative) number = 0u - number;
  value = uint16_t(number);
  return true;
}

uint16_t DecimalValue(TextView text) {
  uint16_t value = 0;
  return ReadDecimalValue(text, value) ? value : 0;
}

bool TextEquals(TextView text, const char* literal) {
  const uint16_t length = uint16_t(strlen(literal));
  return text.length == length && memcmp(text.chars, literal, length) == 0;
}

bool TextBeginsWith(TextView text, const char* literal) {
  const uint16_t length = uint16_t(strlen(literal));
  return text.length >= length && memcmp(text.chars, literal, length) == 0;
}
