// Look-ups in the constant tables of the configuration records.
#include "common/config_records.h"

#include <cstring>  // memcmp, strlen

LineMode LineModeFromCode(TextView code) {
  for (const LineModeInfo& info : kLineModes) {
    if (code.length == strlen(info.code) && memcmp(code.chars, info.code, code.length) == 0) {
      return info.mode;
    }
  }
  return LineMode::kBlank;
}

const LineModeInfo& LineModeInfoOf(LineMode mode) {
  uint8_t number = uint8_t(mode);
  return kLineModes[number < kLineModeCount ? number : 0];
}
