// The keystroke words the tests type, as the BIOS stores them: scan code in the high byte,
// character in the low byte (0 for keys without one, E0h for the gray keys of the cursor block).
#pragma once

#include <cstdint>

namespace keys {

inline constexpr uint16_t kEsc = 0x011B;
inline constexpr uint16_t kEnter = 0x1C0D;
inline constexpr uint16_t kBackspace = 0x0E08;
inline constexpr uint16_t kLetterA = 0x1E61;  // "a"

// The cursor keys of the numeric keypad.
inline constexpr uint16_t kUp = 0x4800;
inline constexpr uint16_t kDown = 0x5000;
inline constexpr uint16_t kLeft = 0x4B00;
inline constexpr uint16_t kRight = 0x4D00;
inline constexpr uint16_t kHome = 0x4700;
inline constexpr uint16_t kEnd = 0x4F00;
inline constexpr uint16_t kPgUp = 0x4900;
inline constexpr uint16_t kPgDn = 0x5100;

// The same keys of the gray cursor block.
inline constexpr uint16_t kGrayUp = 0x48E0;
inline constexpr uint16_t kGrayDown = 0x50E0;

// A typed character, for code that looks only at the character byte (the scan code is that of A).
inline constexpr uint16_t Char(char c) {
  return uint16_t(0x1E00 | uint8_t(c));
}

}  // namespace keys
