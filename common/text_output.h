// Lines of text on standard output, as every program of the system writes them.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"  // TextView

void WriteText(TextView text);
void WriteText(const char* text);
// The text and a line end (CR LF).
void WriteLine(const char* text);
void WriteLine(TextView text);
// An unsigned number in decimal, without leading zeros or blanks.
void WriteDecimal(uint32_t value);
