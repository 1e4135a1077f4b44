// The prompt: line input from the BIOS keyboard buffer, the built-in commands, program runs.
#include "tools/prompt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "pc/bios_data.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "tools/programs.h"

namespace zorpc {

namespace {

// Plays the DOS prompt on the simulated PC. ReadLine takes keystrokes from the BIOS keyboard
// buffer in simulated memory and lets virtual time pass while there are none; Execute splits a
// line and runs a built-in command or a program of the table. RunProgram surrounds the launch, so
// that ShowEnd can cut out the program's output and restore the console after a normal end or a
// stop. StopProgram is called during a run: it leaves a reason and lets the deadline expire, and
// RunProgram picks the reason up when the machine's error arrives.
constexpr uint32_t kBdaBase = uint32_t(kBiosDataSegment) * 16;
constexpr sim::Nanos kIdleSlice = sim::kMillisecond;
constexpr uint8_t kDosAttribute = 0x07;  // light grey on black
constexpr size_t kLongestLine = 126;     // what fits into a program's command tail

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(uint8_t(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A host file name as DOS shows it in a listing: 8.3 in upper case, the name padded to 8.
std::string DirectoryName(const std::filesystem::path& path) {
  std::string stem = Upper(path.stem().string()).substr(0, 8);
  std::string extension = Upper(path.extension().string());
  // The extension still begins with its dot, hence the start at 1. "longfilename.text" becomes
  // "LONGFILE TEX".
  if (!extension.empty()) extension = extension.substr(1, 3);
  if (path.filename().string().front() == '.') {  // ".profile": no name, only an extension
    stem = Upper(path.filename().string()).substr(0, 8);
    extension.clear();
  }
  stem.resize(8, ' ');
  extension.resize(3, ' ');
  return stem + " " + extension;
}

// DOS sees the files and folders of C:, never a link (which could lead out of the drive) nor a
// named pipe, socket or device, which are no files to it.
bool VisibleToDos(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  // symlink_status looks at the link itself; status would follow it and report the target's type,
  // letting links through.
  const std::filesystem::file_status status = entry.symlink_status(error);
  return !error &&
         (std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status));
}

}  // namespace

void Prompt::Write(const std::string& text) {
  pc_.Console().Write(sim::ViewOf(text));
}

void Prompt::ShowPrompt() {
  Write("C:\\>");
}

void Prompt::ShowTyped(const std::string& line) {
  ShowPrompt();
  Write(line + "\r\n");
}

bool Prompt::TakeKey(uint16_t& key) {
  const uint16_t head = pc_.ReadWord(kBdaBase + kBdaKeyHead);
  if (head == pc_.ReadWord(kBdaBase + kBdaKeyTail)) return false;
  key = pc_.ReadWord(kBdaBase + head);
  // Head and tail are offsets in the BIOS data segment, and a key takes one word, so the head
  // moves by 2 and wraps after the last slot. The key is read before this, since moving the head
  // frees its slot.
  const uint16_t next = head >= kBdaKeyBufferLast ? kBdaKeyBufferStart : uint16_t(head + 2);
  pc_.WriteWord(kBdaBase + kBdaKeyHead, next);
  return true;
}

std::optional<std::string> Prompt::ReadLine(const std::function<bool()>& abandon) {
  std::string line;
  // Asked again after each key and each idle slice; what was typed so far is dropped when it
  // holds.
  while (!abandon()) {
    uint16_t key = 0;
    if (!TakeKey(key)) {
      Idle(kIdleSlice);
      continue;
    }
    const char c = char(LowByte(key));
    if (c == '\r') {
      Write("\r\n");
      return line;
    }
    if (c == '\b' && !line.empty()) {
      line.pop_back();
      Write("\b \b");
    } else if (c == 0x1B) {
      // Steps back over the line, blanks it and steps back again: for "DIR" three backspaces,
      // three spaces and three backspaces.
      Write(std::string(line.size(), '\b') + std::string(line.size(), ' ') +
            std::string(line.size(), '\b'));
      line.clear();
    } else if (uint8_t(c) >= 0x20 && uint8_t(c) != 0xE0 && line.size() < kLongestLine) {
      // Cursor and function keys have 00h or E0h in the low byte and so do not get here. When the
      // line is full, further characters are dropped without an echo, while Backspace, Esc and
      // Enter still work.
      line += c;
      Write(std::string(1, c));
    }
  }
  return std::nullopt;
}

void Prompt::Idle(sim::Nanos duration) {
  pc_.Dos().WaitAtPrompt(duration);
}

PromptOutcome Prompt::Execute(const std::string& typed) {
  const std::string line = Trimmed(typed);
  if (line.empty()) return {};
  const size_t space = line.find(' ');
  // Without a space, substr takes npos as its length and gives the whole line.
  const std::string command = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : Trimmed(line.substr(space));
  const std::string name = Upper(command);
  // The built-in names are compared before the table is searched, so a program with one of these
  // names could not be started.
  if (name == "EXIT") return {PromptOutcome::kExit, "", 0};
  if (name == "DIR") {
    ListDirectory();
  } else if (name == "TYPE") {
    TypeFile(rest);
  } else if (name == "CLS") {
    ClearScreen();
  } else if (name == "HELP") {
    ShowHelp();
  } else if (const ProgramEntry* program = FindProgram(command)) {
    return {PromptOutcome::kProgram, program->name, RunProgram(*program, rest)};
  } else {
    Write("Bad command or file name\r\n");
    return {PromptOutcome::kUnknown, "", 0};
  }
  return {PromptOutcome::kBuiltIn, "", 0};
}

uint8_t Prompt::RunProgram(const ProgramEntry& program, const std::string& commandLine) {
  const size_t outputStart = pc_.Console().Transcript().size();
  stopReason_.clear();
  uint8_t code = 0;
  try {
    code = program.launch(pc_, commandLine, records_);
  } catch (const sim::SimError& error) {
    // A run stopped by StopProgram arrives here as a SimError too, and its stored reason goes
    // before the error's own text. The screen and the caller get the same reason.
    const std::string reason = stopReason_.empty() ? error.what() : stopReason_;
    stopReason_.clear();
    ShowEnd(outputStart, std::string(program.name) + " stopped: " + reason);
    throw sim::SimError(reason);
  }
  ShowEnd(outputStart, std::string(program.name) + " ended with exit code " + std::to_string(code));
  return code;
}

void Prompt::ShowEnd(size_t outputStart, const std::string& how) {
  // Taken before the end message is written, so that message does not count as program output.
  lastOutput_ = pc_.Console().Transcript().substr(outputStart);
  // DOS writes to the whole screen again, whatever window the program left.
  pc_.Console().ResetWindow();
  pc_.Console().SetAttribute(kDosAttribute);
  if (pc_.Console().WhereX() != 1) Write("\r\n");
  Write("[" + how + "]\r\n");
}

void Prompt::StopProgram(const std::string& reason) {
  if (!pc_.Running()) return;
  stopReason_ = reason;
  // A deadline of now has expired by the next platform call, where the machine raises the SimError
  // that RunProgram catches.
  pc_.SetDeadline(pc_.Now());
}

void Prompt::ListDirectory() {
  std::vector<std::filesystem::directory_entry> entries;
  for (const auto& entry : std::filesystem::directory_iterator(pc_.DriveC())) {
    if (!VisibleToDos(entry)) continue;
    uint8_t attributes = 0;
    const std::string name = entry.path().filename().string();
    // An entry for which no attributes are found stays in the listing.
    if (pc_.Dos().Files().Attributes(sim::ViewOf(name), attributes) &&
        (attributes & (kAttrHidden | kAttrSystem)) != 0) {
      continue;  // DIR does not show hidden and system files
    }
    entries.push_back(entry);
  }
  // Compared in the padded 8.3 form, so the order follows what is printed, not the host's
  // spelling.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return DirectoryName(a) < DirectoryName(b); });
  Write("\r\n Directory of C:\\\r\n\r\n");
  uintmax_t bytes = 0;
  int files = 0;
  for (const auto& entry : entries) {
    char text[64];
    std::error_code error;
    if (entry.is_directory(error)) {
      std::snprintf(text, sizeof text, "%s    <DIR>\r\n", DirectoryName(entry).c_str());
    } else {
      const uintmax_t size = entry.file_size(error);
      if (error) continue;  // gone since it was listed
      std::snprintf(text, sizeof text, "%s %10ju\r\n", DirectoryName(entry).c_str(), size);
      bytes += size;
      ++files;
    }
    Write(text);
  }
  Write("       " + std::to_string(files) + " file(s)   " + std::to_string(bytes) +
        " bytes\r\n\r\n");
}

void Prompt::TypeFile(const std::string& name) {
  std::string content;
  if (name.empty()) {
    Write("Required parameter missing\r\n");
    return;
  }
  if (!pc_.Dos().Files().Get(name, content)) {
    Write("File not found - " + Upper(name) + "\r\n");
    return;
  }
  // Shows the text up to the first end-of-text character; without one, find gives npos and the
  // whole content is shown.
  Write(content.substr(0, content.find(char(kTextEnd))));
  if (!content.empty() && content.back() != '\n') Write("\r\n");
}

void Prompt::ClearScreen() {
  pc_.Console().ResetWindow();
  pc_.Console().SetAttribute(kDosAttribute);
  pc_.Console().ClearScreen();
}

void Prompt::ShowHelp() {
  Write("Programs:\r\n");
  for (const ProgramEntry& program : Programs()) {
    char text[160];
    // A longer entry is cut at 159 characters and loses its line break, so descriptions in the
    // table have to stay short.
    std::snprintf(text, sizeof text, "  %-9s %s\r\n", program.name, program.what);
    Write(text);
  }
  Write(
      "Commands:\r\n  DIR       lists the files of C:\r\n  TYPE name shows a file\r\n"
      "  CLS       clears the screen\r\n  EXIT      leaves\r\n");
}

}  // namespace zorpc
