// Names looked up without regard to ASCII letter case in one step: a name of up to 15 characters
// is folded to lower case and packed with its length into two numbers, and a table of names
// gives each of them a place of its own, found with one multiplication. A look-up is one fold,
// straight code with no comparison a character, and one comparison of the two numbers, instead
// of a comparison with each name that a list would take.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace zorpc {

// 1 when `value` is below `limit`, else 0, for a limit below 2^31: the top bit of value - limit
// is set for a value below the limit, and the top bit of ~value clears it again for a value
// that went below 0. Without a comparison, so that a loop over a fixed count of characters
// is straight code, which the sanitizers' checks and the fuzzer's hooks leave alone.
constexpr uint32_t IsBelow(uint32_t value, uint32_t limit) {
  return ((value - limit) & ~value) >> 31;
}

// Letter case is folded for ASCII letters only, as the C locale does.
constexpr char LowerAscii(char c) {
  const uint32_t code = uint8_t(c);
  return char(code + ('a' - 'A') * IsBelow(code - 'A', 26));
}

// 1 for a blank, ' ' or tab, else 0.
constexpr uint32_t BlankBit(char c) {
  const uint32_t code = uint8_t(c);
  return IsBelow(code ^ ' ', 1) | IsBelow(code ^ '\t', 1);
}

static_assert(LowerAscii('A') == 'a' && LowerAscii('Z') == 'z' && LowerAscii('@') == '@' &&
              LowerAscii('[') == '[' && LowerAscii('a') == 'a' && LowerAscii('\xC1') == '\xC1');
static_assert(BlankBit(' ') == 1 && BlankBit('\t') == 1 && BlankBit('\r') == 0 &&
              BlankBit('\0') == 0 && BlankBit('\xA0') == 0);

// A name's first characters in lower case and its length. Names of kFoldedSpan characters and
// more all have the length kFoldedSpan, and none of them is in a table.
struct FoldedName {
  uint64_t low = 0;   // characters 0 to 7, the first in the lowest byte
  uint64_t high = 0;  // characters 8 to 14, and the length in the top byte
  size_t size = 0;    // the length, up to kFoldedSpan

  constexpr bool operator==(const FoldedName& other) const {
    return low == other.low && high == other.high;
  }
};
constexpr size_t kFoldedSpan = 16;

namespace folding {

constexpr void Put(FoldedName& name, size_t at, uint8_t c) {
  if (at < 8) {
    name.low |= uint64_t(c) << (8 * at);
  } else if (at < kFoldedSpan - 1) {
    name.high |= uint64_t(c) << (8 * (at - 8));
  }
}

constexpr void PutSize(FoldedName& name, size_t size) {
  name.size = size;
  name.high |= uint64_t(size) << 56;
}

// The fold of the first characters of `text`: all of them, or with `toFirstBlank` those up to
// its first blank. The loop runs a fixed count, unrolled, and folds and tests each character
// with arithmetic: the characters past the end of the name add nothing.
constexpr FoldedName Fold(std::string_view text, bool toFirstBlank) {
  FoldedName name;
  if (std::is_constant_evaluated()) {  // the names of a table, folded as the program is built
    size_t size = 0;
    while (size < std::min(text.size(), kFoldedSpan) && !(toFirstBlank && BlankBit(text[size]))) {
      Put(name, size, uint8_t(LowerAscii(text[size])));
      ++size;
    }
    PutSize(name, size);
    return name;
  }
  // The characters are copied into two numbers, blanks where the text is shorter, and taken out
  // of them in registers rather than read one by one.
  constexpr uint64_t kBlanks = 0x2020202020202020u;  // eight ' '
  uint64_t halves[2] = {kBlanks, kBlanks};
  const size_t length = std::min(text.size(), sizeof halves);
  std::memcpy(halves, text.data(), length);
  const uint32_t blankStops = toFirstBlank ? 1 : 0;
  uint32_t inName = 1;  // 1 up to the end of the name, 0 from there on
  size_t size = 0;
#pragma GCC unroll 16
  for (size_t at = 0; at < kFoldedSpan; ++at) {
    const size_t byte = std::endian::native == std::endian::little ? at % 8 : 7 - at % 8;
    const char c = char(halves[at / 8] >> (8 * byte));
    inName &= IsBelow(uint32_t(at), uint32_t(length)) & (1u ^ (BlankBit(c) & blankStops));
    size += inName;
    Put(name, at, uint8_t(uint8_t(LowerAscii(c)) * inName));
  }
  PutSize(name, size);
  return name;
}

}  // namespace folding

// The whole of `text` folded.
constexpr FoldedName FoldedNameOf(std::string_view text) {
  return folding::Fold(text, false);
}

// The characters of `text` up to its first blank, folded: the command word of a line.
constexpr FoldedName FoldedWordOf(std::string_view text) {
  return folding::Fold(text, true);
}

// Names, each shorter than kFoldedSpan and with a value, in 2^kPlaceBits places. The table is
// made once (at build time where it is constexpr) and looked up with one fold and one place.
template <typename Value, size_t kPlaceBits>
class NameTable {
 public:
  struct Named {
    std::string_view name;
    Value value;
  };

  constexpr explicit NameTable(std::span<const Named> names) {
    // The next multiplier tried is the next number of a linear congruential sequence, made odd:
    // one far from the last, since names that differ in a few low bits move apart only with
    // large changes of the multiplier.
    while (!PlacesApart(names)) {
      multiplier_ = (multiplier_ * 6364136223846793005u + 1442695040888963407u) | 1;
    }
    for (const Named& each : names) {
      const FoldedName name = FoldedNameOf(each.name);
      places_[PlaceOf(name)] = {name, each.value};
    }
  }

  // The value of the name `name` folds to; nullptr for a name the table does not hold.
  const Value* Find(const FoldedName& name) const {
    const Place& place = places_[PlaceOf(name)];
    return place.name == name ? &place.value : nullptr;
  }

  const Value* Find(std::string_view text) const { return Find(FoldedNameOf(text)); }

 private:
  static constexpr size_t kPlaces = size_t(1) << kPlaceBits;

  struct Place {
    FoldedName name{0, ~uint64_t(0)};  // a free place: no name has a length of 255
    Value value{};
  };

  // Both numbers count, so that names that differ only after their eighth character have
  // places of their own too.
  constexpr size_t PlaceOf(const FoldedName& name) const {
    return size_t(((name.low ^ name.high) * multiplier_) >> (64 - kPlaceBits));
  }

  constexpr bool PlacesApart(std::span<const Named> names) const {
    bool taken[kPlaces] = {};
    for (const Named& each : names) {
      bool& place = taken[PlaceOf(FoldedNameOf(each.name))];
      if (place) return false;
      place = true;
    }
    return true;
  }

  uint64_t multiplier_ = 0x9E3779B97F4A7C15u;  // odd, its bits well mixed
  Place places_[kPlaces];
};

}  // namespace zorpc
