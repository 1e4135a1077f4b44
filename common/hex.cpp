// Hexadecimal conversions with one table of capital digits.
#include "common/hex.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A character below ':' gives its low nibble, any other its code minus 37h ('A' gives 0Ah),
// kept to 8 bits.
uint8_t HexDigitValue(char digit) {
  const uint8_t code = uint8_t(digit);
  return code < uint8_t(':') ? uint8_t(code & 0x0F) : uint8_t(code - 0x37);
}

// The N low nibbles of `value` as digits, the most significant first.
template <uint8_t N>
BoundedString<N> HexDigits(uint16_t value) {
  BoundedString<N> text;
  text.Clear();
  for (uint8_t nibble = N; nibble > 0; --nibble) {
    text.Append(kHexDigits[(value >> (4 * (nibble - 1))) & 0x0F]);
  }
  return text;
}

}  // namespace

uint8_t HexPairToByte(char high, char low) {
  return uint8_t(HexDigitValue(high) * 16 + HexDigitValue(low));
}

BoundedString<2> ByteToHex(uint8_t value) {
  return HexDigits<2>(value);
}

BoundedString<4> WordToHex(uint16_t value) {
  return HexDigits<4>(value);
}
