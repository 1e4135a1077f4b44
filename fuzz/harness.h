// What the fuzz targets share: one simulated PC for the whole process, a program run begun once
// and kept for every input, files put on its drive C: in memory, and inputs cut into parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/machine.h"

namespace fuzz {

// The machine of the unit targets, built on first use and kept: building one per input would
// cost more than the units themselves. Its drive C: is in memory, so that the files written for
// each input cost no system call. No unit waits for anything, so the watch for polling loops,
// which every memory read would feed, stays off.
inline sim::Machine& Pc() {
  static sim::Machine* pc =
      new sim::Machine(sim::MachineOptions{.driveCInMemory = true, .fastForwardPolling = false});
  return *pc;
}

// An instance of `Host` in a program run of its own, begun once: the units that it holds reach
// the heap, the files and the devices of Pc() as the programs' code does. The run lasts for the
// whole process, so each input (each call) gives it the machine's stall limit afresh: it is the
// time one input may take.
template <class Host>
Host& Program() {
  static Host* host = &Pc().Begin<Host>("");
  Pc().SetDeadline(Pc().Now() + sim::MachineOptions{}.stallLimit);
  return *host;
}

inline void Put(const char* name, std::string_view content) {
  Pc().Dos().Files().Put(name, content);
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}
// The input as it stands, for a file put from it without a copy of its own.
inline std::string_view InputText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The `Count` parts of an input that are separated by a NUL byte, as views of the input itself;
// missing parts are empty. The last part takes the rest, NUL bytes included.
template <size_t Count>
std::array<std::string_view, Count> Parts(const uint8_t* data, size_t size) {
  std::array<std::string_view, Count> parts{};
  std::string_view rest = InputText(data, size);
  for (size_t part = 0; part + 1 < Count && !rest.empty(); ++part) {
    const size_t nul = rest.find('\0');
    parts[part] = rest.substr(0, nul);
    rest = nul == rest.npos ? std::string_view() : rest.substr(nul + 1);
  }
  parts[Count - 1] = rest;
  return parts;
}

// A disagreement the target exists to find: libFuzzer reports the abort with its input.
[[noreturn]] inline void Fail(const std::string& what) {
  fprintf(stderr, "fuzz target failed: %s\n", what.c_str());
  abort();
}

}  // namespace fuzz
