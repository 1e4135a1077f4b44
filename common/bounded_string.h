// A text of at most N characters: a length byte and N cells, laid out as the programs store it.
#pragma once

#include <cstdint>  // fixed widths
#include <cstring>  // memcpy, memcmp, strlen

#include "pc/pc.h"  // TextView

template <uint8_t N>
struct BoundedString {
  static_assert(N > 0, "a bounded string has at least one cell");
  static constexpr uint8_t kCapacity = N;

  uint8_t length;  // 0..N; emptying sets it to 0 and leaves the cells as they were
  char cells[N];

  void Clear() { length = 0; }
  bool Empty() const { return length == 0; }
  bool Full() const { return length == N; }
  TextView View() const { return TextView{cells, length}; }

  // Character at position `position`, counted from 1 as the system's documents count.
  char At(uint8_t position) const { return cells[position - 1]; }

  // Appends one character; a character that does not fit is dropped (false).
  bool Append(char c) {
    if (length == N) return false;
    cells[length++] = c;
    return true;
  }
  // Appends as much of `text` as fits, in one block copy.
  void Append(TextView text) {
    const uint16_t room = uint16_t(N - length);
    const uint16_t count = text.length < room ? text.length : room;
    if (count == 0) return;
    memmove(cells + length, text.chars, count);
    length = uint8_t(length + count);
  }
  void Assign(TextView text) {
    length = 0;
    Append(text);
  }
  void Assign(const char* text) { Assign(TextView{text, uint16_t(strlen(text))}); }

  // Removes `count` characters from position `position` (from 1), as a string delete does.
  void Delete(uint8_t position, uint8_t count) {
    if (position < 1 || position > length) return;
    uint8_t available = uint8_t(length - position + 1);
    if (count > available) count = available;
    memmove(cells + position - 1, cells + position - 1 + count, length - (position - 1) - count);
    length = uint8_t(length - count);
  }

  bool Equals(TextView text) const {
    return text.length == length && memcmp(cells, text.chars, length) == 0;
  }
  bool Equals(const char* text) const { return Equals(TextView{text, uint16_t(strlen(text))}); }
};

inline TextView View(const char* text) {
  return TextView{text, uint16_t(strlen(text))};
}
