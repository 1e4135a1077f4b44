// DOS names on drive C:: how a name given to DOS becomes the path it stores.
#include "pc/sim/dos_names.h"

#include <algorithm>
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

bool AreNameCharacters(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsNameCharacter);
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

void AppendUpperCase(std::string_view text, std::string& to) {
  const size_t start = to.size();
  to.append(text);
  for (size_t i = start; i < to.size(); ++i) to[i] = kUpperCase[static_cast<unsigned char>(to[i])];
}

// Appends one path component as DOS stores it; false when DOS cannot use it.
bool AppendComponent(std::string_view part, std::string& path) {
  const size_t dot = part.find('.');
  const std::string_view base = part.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  if (base.empty() || !AreNameCharacters(base) || !AreNameCharacters(extension)) return false;
  if (!path.empty()) path += '\\';
  AppendUpperCase(base.substr(0, 8), path);
  if (!extension.empty()) {
    path += '.';
    AppendUpperCase(extension.substr(0, 3), path);
  }
  return true;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string upper;
  AppendUpperCase(text, upper);
  return upper;
}

// Built in one string, so that a short path costs no allocation.
std::optional<std::string> DosPath(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') {
    if (name[0] != 'C' && name[0] != 'c') return std::nullopt;
    name.remove_prefix(2);
  }
  if (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  std::string path;
  path.reserve(name.size());
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      if (path.empty()) return std::nullopt;
      const size_t last = path.rfind('\\');
      path.resize(last == std::string::npos ? 0 : last);
    } else if (part != "." && !AppendComponent(part, path)) {
      return std::nullopt;
    }
    start = end + 1;
  }
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace sim
