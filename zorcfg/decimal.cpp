// Decimal numbers as the configuration program writes and reads them in its files and forms.
#include "zorcfg/decimal.h"

namespace {
// Converts between signed 32-bit numbers and decimal text through an unsigned magnitude, with the
// sign handled apart.
constexpr uint32_t kDecimalBase = 10;
constexpr uint32_t kLargestMagnitude = 0xFFFFFFFFu;
}  // namespace

BoundedString<11> DecimalText(int32_t value) {
  char digits[10];
  uint8_t count = 0;
  // Negated as unsigned because -2147483648 has no positive int32_t; its ten digits and the sign
  // just fill the 11 places.
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  do {
    digits[count++] = char('0' + magnitude % kDecimalBase);
    magnitude /= kDecimalBase;
  } while (magnitude != 0);
  BoundedString<11> text;
  text.Clear();
  if (value < 0) text.Append('-');
  while (count > 0) text.Append(digits[--count]);
  return text;
}

bool ReadDecimal(TextView text, int32_t& value) {
  uint16_t at = 0;
  const bool negative = text.length > 0 && text.chars[0] == '-';
  if (text.length > 0 && (text.chars[0] == '-' || text.chars[0] == '+')) at = 1;
  if (at == text.length) return false;
  uint32_t magnitude = 0;
  for (; at < text.length; ++at) {
    const char c = text.chars[at];
    if (c < '0' || c > '9') return false;
    const uint32_t digit = uint32_t(c - '0');
    // Tested before multiplying, which could wrap: after 429496729 a digit 5 passes, but for 6 the
    // limit is 429496728.
    if (magnitude > (kLargestMagnitude - digit) / kDecimalBase) return false;
    magnitude = magnitude * kDecimalBase + digit;
  }
  // Reached only by valid text, so a failure leaves `value` untouched. 4294967295 is stored as -1.
  value = int32_t(negative ? 0u - magnitude : magnitude);
  return true;
}

int32_t DecimalNumber(TextView text) {
  int32_t value = 0;
  return ReadDecimal(text, value) ? value : 0;
}
