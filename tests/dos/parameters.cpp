// The numbers on the command line: a parameter through the reader of the configuration values.
#include "tests/dos/parameters.h"

#include "common/text.h"  // ReadDecimalValue
#include "pc/pc.h"        // PcParam

bool ReadNumberParameter(uint8_t index, uint16_t& value) {
  char text[12];
  const uint8_t length = PcParam(index, text, sizeof text);
  return length != 0 && ReadDecimalValue(TextView{text, length}, value);
}

uint16_t NumberParameter(uint8_t index, uint16_t fallback) {
  uint16_t value = fallback;
  return ReadNumberParameter(index, value) ? value : fallback;
}
