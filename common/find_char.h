// The block search of the system's code, where a C program would call memchr (which the system's
// code does not use: it takes only the block copies, fills and comparisons from the C library).
#pragma once

#include <cstdint>  // fixed widths

// The first `c` among the `count` characters from `from`; nullptr when none of them is `c`. The
// walk compares pointers, so that each character costs one comparison.
const char* FindChar(const char* from, uint16_t count, char c);
// The first character among the `count` from `from` that is `a` or `b`; nullptr when none is. A
// reader that stops at either of two characters walks its buffer once instead of twice.
const char* FindEitherChar(const char* from, uint16_t count, char a, char b);
