// DOS names on drive C:: how a name given to DOS becomes the components it stores.
#include "pc/sim/dos_names.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

bool IsNameCharacter(char c) {
  return static_cast<unsigned char>(c) > ' ' && std::strchr("\"*+,/:;<=>?[\\]|.", c) == nullptr;
}

bool AreNameCharacters(const std::string& text) {
  return std::all_of(text.begin(), text.end(), IsNameCharacter);
}

// One path component as DOS stores it; nothing when DOS cannot use it.
std::optional<std::string> DosComponent(const std::string& part) {
  const size_t dot = part.find('.');
  std::string base = part.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
  if (base.empty() || !AreNameCharacters(base) || !AreNameCharacters(extension)) {
    return std::nullopt;
  }
  base.resize(std::min<size_t>(base.size(), 8));
  extension.resize(std::min<size_t>(extension.size(), 3));
  return UpperCase(extension.empty() ? base : base + "." + extension);
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

std::optional<std::vector<std::string>> SplitDosPath(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') {
    if (name[0] != 'C' && name[0] != 'c') return std::nullopt;
    name.remove_prefix(2);
  }
  if (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string part(name.substr(start, end - start));
    if (part == "..") {
      if (components.empty()) return std::nullopt;
      components.pop_back();
    } else if (part != ".") {
      std::optional<std::string> component = DosComponent(part);
      if (!component) return std::nullopt;
      components.push_back(*component);
    }
    start = end + 1;
  }
  return components;
}

}  // namespace sim
