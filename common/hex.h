// Hexadecimal conversions: command bytes from the configuration, bytes and words for display.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString

// The byte written as the two characters `high` and `low`. Any characters are accepted: '0' to
// '9' and 'A' to 'F' give their hexadecimal values, anything else a meaningless one.
uint8_t HexPairToByte(char high, char low);

// The two capital hexadecimal digits of `value`.
BoundedString<2> ByteToHex(uint8_t value);

// The four capital hexadecimal digits of `value`, most significant first.
BoundedString<4> WordToHex(uint16_t value);
