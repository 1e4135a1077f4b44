// DOS names on drive C:: 8.3 components in upper case, "." and "..", an optional "C:".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sim {

// `text` with its small ASCII letters made capitals, as DOS compares and stores names.
std::string UpperCase(std::string_view text);

// A DOS path as DOS stores it: its components counted from the root of C: (there is no current
// directory but the root), each in upper case with its base cut to 8 and its extension to 3
// characters, "." and ".." taken out, joined by "\" ("SUB\ZOR.INI"). False for a name DOS
// cannot use (no base, a second dot, a wildcard or another reserved character, an empty
// component, another drive, no component at all) or one that would leave C:.
// The path is written into `path`, whose storage serves again: a short name costs no allocation.
bool DosPath(std::string_view name, std::string& path);

// The hash of the tables kept by DOS path. The standard one makes a small table of strings search
// its entries one by one, comparing each name with the one sought; this one makes every table
// look in the bucket of the name's hash, where a name is compared only with itself.
struct DosPathHash {
  size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};

// Whether two paths are the same, compared character by character instead of by memcmp: in a
// fuzz target every memcmp that finds a difference is taken as a comparison of the input, and
// recording it cost more than the file call that compared two names.
inline bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The key comparison of the tables kept by DOS path.
struct DosPathEqual {
  bool operator()(std::string_view a, std::string_view b) const { return SamePath(a, b); }
};

}  // namespace sim
