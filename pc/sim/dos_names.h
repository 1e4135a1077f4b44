// DOS names on drive C:: 8.3 components in upper case, "." and "..", an optional "C:".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// `text` with its small ASCII letters made capitals, as DOS compares and stores names.
std::string UpperCase(std::string text);

// The components of a DOS path counted from the root of C: (there is no current directory but
// the root), each as DOS stores it (upper case, base cut to 8 and extension to 3 characters),
// with "." and ".." taken out. Nothing for a name DOS cannot use (no base, a second dot, a
// wildcard or another reserved character, an empty component, another drive) or one that would
// leave C:.
std::optional<std::vector<std::string>> SplitDosPath(std::string_view name);

}  // namespace sim
