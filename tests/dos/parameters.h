// The numbers on the command line of the DOS test programs.
#pragma once

#include <cstdint>  // fixed widths

// Parameter `index` (1 = first) read as a number: decimal, or hexadecimal after "$" ("$1C0D").
// False when there is no such parameter or it is no number.
bool ReadNumberParameter(uint8_t index, uint16_t& value);

// The number of parameter `index`, or `fallback` when there is none or it is no number.
uint16_t NumberParameter(uint8_t index, uint16_t fallback);
