// Lines of text on standard output, as every program of the system writes them.
#include "common/text_output.h"

#include <cstring>  // strlen

void WriteText(TextView text) {
  PcWrite(text);
}

void WriteText(const char* text) {
  PcWrite(TextView{text, uint16_t(strlen(text))});
}

void WriteLine(TextView text) {
  PcWrite(text);
  PcWrite(TextView{"\r\n", 2});
}

void WriteLine(const char* text) {
  WriteLine(TextView{text, uint16_t(strlen(text))});
}

void WriteDecimal(uint32_t value) {
  char digits[10];
  uint8_t count = 0;
  do {
    digits[sizeof digits - 1 - count++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  PcWrite(TextView{digits + sizeof digits - count, count});
}
