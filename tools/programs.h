// The programs the prompt can start, each with the way it is run on the simulated PC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/player_program.h"
#include "pc/sim/machine.h"

namespace zorpc {

// What the programs of a session leave for the runner to show, across their runs.
struct SessionRecords {
  std::vector<dev::PlayerProgram::Received> playerKeys;  // what every player run read
};

struct ProgramEntry {
  const char* name;  // as typed at the prompt (any letter case, ".EXE" may follow)
  const char* what;  // one line for the prompt's HELP
  // Runs the program to its end with this command line and returns its exit code.
  uint8_t (*launch)(sim::Machine& pc, const std::string& commandLine, SessionRecords& records);
};

// A program class P whose Main() is the program, built with the stack and heap it states: the
// usual way to run it.
template <class P>
uint8_t Launch(sim::Machine& pc, const std::string& commandLine, SessionRecords& /*records*/) {
  return pc.Run<P>(commandLine);
}

// Every program, in the order HELP lists them.
const std::vector<ProgramEntry>& Programs();
// The program typed as `name`, nullptr for none.
const ProgramEntry* FindProgram(std::string_view name);

}  // namespace zorpc
