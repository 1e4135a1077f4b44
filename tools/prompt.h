// The DOS prompt of the simulated PC (the part COMMAND.COM plays): it reads a command line, runs
// the program it names or one of its own commands, and shows how the program ended.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pc/sim/machine.h"
#include "tools/programs.h"

namespace zorpc {

// What a command line did.
struct PromptOutcome {
  enum Kind { kNothing, kBuiltIn, kProgram, kUnknown, kExit } kind = kNothing;
  std::string program;   // the program's name, for kProgram
  uint8_t exitCode = 0;  // for kProgram
};

class Prompt {
 public:
  explicit Prompt(sim::Machine& pc) : pc_(pc) {}

  // Writes "C:\>" at the cursor.
  void ShowPrompt();
  // Writes the prompt and `line` as if it had been typed there.
  void ShowTyped(const std::string& line);
  // Reads a line from the keyboard as DOS does: each keystroke is echoed, Backspace takes back
  // the last character, Esc the whole line, Enter ends it. While no key waits, time passes at the
  // prompt (Idle). Keystrokes without a character (cursor keys, F1, ...) are ignored. Nothing
  // when `abandon` holds before the line is complete.
  std::optional<std::string> ReadLine(const std::function<bool()>& abandon);

  // Runs the command line: a program of the table with the rest of the line as its command line,
  // or DIR, TYPE name, CLS, HELP, EXIT. A program's end is shown on the screen with its exit
  // code. A program stopped by a fault of the simulation (a wait nothing ends, say) or by
  // StopProgram is shown as stopped, and the sim::SimError reaches the caller with the reason.
  PromptOutcome Execute(const std::string& line);

  // Stops the program that runs now at its next platform call, for `reason`; its clean-up chain
  // runs as at any end. For the events that the runner schedules into a run.
  void StopProgram(const std::string& reason);

  // Lets `duration` of virtual time pass at the prompt, as DOS waiting for a key: inside its
  // console input call (InDOS 1 throughout), the idle interrupt 28h issued every millisecond.
  void Idle(sim::Nanos duration);

  // What the last program wrote to standard output.
  const std::string& LastProgramOutput() const { return lastOutput_; }
  // What the programs run from here have left to show.
  SessionRecords& Records() { return records_; }

 private:
  uint8_t RunProgram(const ProgramEntry& program, const std::string& commandLine);
  void ShowEnd(size_t outputStart, const std::string& how);
  void Write(const std::string& text);
  void ListDirectory();
  void TypeFile(const std::string& name);
  void ClearScreen();
  void ShowHelp();
  bool TakeKey(uint16_t& key);

  sim::Machine& pc_;
  std::string lastOutput_;
  SessionRecords records_;
  std::string stopReason_;  // why StopProgram stopped the run, until the run has ended
};

}  // namespace zorpc
