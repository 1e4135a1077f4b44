// DOS names on drive C:: how a name given to DOS becomes the path it stores.
#include "pc/sim/dos_names.h"

#include <array>

namespace sim {
namespace {

// The characters that DOS keeps out of names (the dot parts base and extension).
constexpr std::string_view kReserved = "\"*+,/:;<=>?[\\]|.";

// Whether each character may stand in a name: one look-up a character instead of a search.
constexpr std::array<bool, 256> NameCharacters() {
  std::array<bool, 256> allowed{};
  for (int c = ' ' + 1; c < 256; ++c) allowed[size_t(c)] = true;
  for (char reserved : kReserved) allowed[static_cast<unsigned char>(reserved)] = false;
  return allowed;
}
constexpr std::array<bool, 256> kNameCharacters = NameCharacters();

bool IsNameCharacter(char c) {
  return kNameCharacters[static_cast<unsigned char>(c)];
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Each character as DOS compares and stores it: small ASCII letters become capitals.
constexpr std::array<char, 256> UpperCaseTable() {
  std::array<char, 256> upper{};
  for (int c = 0; c < 256; ++c) upper[size_t(c)] = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper;
}
constexpr std::array<char, 256> kUpperCase = UpperCaseTable();

char Upper(char c) {
  return kUpperCase[static_cast<unsigned char>(c)];
}

// Writes one path component at `out` as DOS stores it, base cut to 8 and extension to 3
// characters, and gives the end of what it wrote; nullptr when DOS cannot use the component.
// It never writes more characters than the component has.
char* WriteComponent(std::string_view part, char* out) {
  size_t i = 0;
  for (; i < part.size() && part[i] != '.'; ++i) {
    if (!IsNameCharacter(part[i])) return nullptr;
    if (i < 8) *out++ = Upper(part[i]);
  }
  if (i == 0) return nullptr;  // no base
  const size_t extension = i + 1;
  for (i = extension; i < part.size(); ++i) {
    if (!IsNameCharacter(part[i])) return nullptr;  // a second dot among them
    if (i == extension) *out++ = '.';
    if (i < extension + 3) *out++ = Upper(part[i]);
  }
  return out;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

// Written in one pass into `path`, which never needs more characters than the name has: each
// component is written where it stands or closer to the start, ".." moves back over the last one.
bool DosPath(std::string_view name, std::string& path) {
  if (name.size() >= 2 && name[1] == ':') {
    if (name[0] != 'C' && name[0] != 'c') return false;
    name.remove_prefix(2);
  }
  if (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  path.resize(name.size());
  char* const begin = path.data();
  char* out = begin;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      if (out == begin) return false;
      while (out != begin && *--out != '\\') {
      }
    } else if (part != ".") {
      char* const component = out == begin ? out : out + 1;
      char* const written = WriteComponent(part, component);
      if (written == nullptr) return false;
      if (component != out) *out = '\\';
      out = written;
    }
    start = end + 1;
  }
  path.resize(size_t(out - begin));
  return !path.empty();
}

}  // namespace sim
