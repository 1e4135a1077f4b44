// Decimal numbers as the configuration program writes and reads them in its files and forms.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView

// A number as decimal text, with a "-" when negative.
BoundedString<11> DecimalText(int32_t value);
// An optional sign and at least one decimal digit, nothing else; false for any other text and
// for a magnitude beyond 32 bits. A sign negates modulo 2^32.
bool ReadDecimal(TextView text, int32_t& value);
// The value of ReadDecimal, 0 when the text is not a number.
int32_t DecimalNumber(TextView text);
