// The programs table: adding a program to the prompt is one entry here.
#include "tools/programs.h"

#include <cctype>
#include <optional>
#include <stdexcept>

#include "devices/jukebox_double.h"
#include "devices/player_program.h"
#include "padcheck/padcheck.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pinstat/pinstat.h"
#include "quillet/quillet.h"
#include "tools/disc_file.h"
#include "tools/keystroke_lister.h"
#include "zorcfg/zorcfg.h"
#include "zortsr/zortsr.h"

namespace zorpc {

namespace {

// The disc the player double plays when started at the prompt.
dev::PlayerDisc SampleDisc() {
  dev::PlayerDisc disc;
  disc.band = "Sample Band";
  disc.album = "Sample Album";
  disc.year = "1999";
  disc.directory = "C:\\MUSIC\\SAMPLE";
  disc.tracks = {{"First Light", 185, 128}, {"Second Wind", 214, 192}, {"Third Time", 163, 160}};
  return disc;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The disc of the file of C: named on the command line, or the sample disc without one. What is
// wrong with the file is written as the player's message; nothing then.
std::optional<DiscFile> DiscOf(sim::Machine& pc, const std::string& commandLine) {
  const std::string name = Trimmed(commandLine);
  if (name.empty()) return DiscFile{SampleDisc(), 1};
  std::string content, problem;
  try {
    if (pc.Dos().Files().Get(name, content)) return ReadDiscFile(content);
    problem = "there is no disc file " + name;
  } catch (const std::invalid_argument& error) {
    problem = content.empty() ? "'" + name + "' is no DOS file name" : name + ": " + error.what();
  }
  pc.Console().Write(sim::ViewOf("PLAYER: " + problem + "\r\n"));
  return std::nullopt;
}

// The player double ends only when told to quit (Esc), through the program exit.
uint8_t LaunchPlayer(sim::Machine& pc, const std::string& commandLine, SessionRecords& records) {
  const std::optional<DiscFile> disc = DiscOf(pc, commandLine);
  if (!disc) return 1;
  dev::PlayerProgram& player = pc.Begin<dev::PlayerProgram>(commandLine);
  player.disc = disc->disc;
  player.startTrack = disc->startTrack;
  player.keyLog = &records.playerKeys;
  try {
    pc.Call([&] { player.Main(); });
  } catch (...) {
    if (pc.Running()) pc.End(255);
    throw;
  }
  return pc.Running() ? pc.End(0) : pc.LastExitCode();
}

// The jukebox front end with the demo's three discs: it starts the player and changes discs on
// the keystroke the resident program leaves for it.
uint8_t LaunchJukebox(sim::Machine& pc, const std::string& commandLine, SessionRecords& records) {
  dev::JukeboxDouble& frontEnd = pc.Begin<dev::JukeboxDouble>(commandLine);
  frontEnd.discs = dev::DemoDiscs();
  frontEnd.keyLog = &records.playerKeys;
  try {
    pc.Call([&] { frontEnd.Main(); });
  } catch (...) {
    if (pc.Running()) pc.End(255);
    throw;
  }
  return pc.Running() ? pc.End(0) : pc.LastExitCode();
}

bool SameName(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::toupper(uint8_t(typed[i])) != uint8_t(name[i])) return false;
  }
  return true;
}

}  // namespace

const std::vector<ProgramEntry>& Programs() {
  static const std::vector<ProgramEntry> programs = {
      {"ZORTSR", "the resident control program: ZORTSR [/NOKB] [/?]", &Launch<Zortsr>},
      {"ZORCFG", "the configuration program", &Launch<Zorcfg>},
      {"PADCHECK", "the gamepad tester (COM2)", &Launch<Padcheck>},
      {"PINSTAT", "the switches as the exit code: PINSTAT port [/E] [/?]", &Launch<Pinstat>},
      {"QUILLET", "up to four lines on the LCD: QUILLET line1 [line2 [line3 [line4]]] [/?]",
       &Launch<Quillet>},
      {"PLAYER", "the player double: PLAYER [DISCFILE], a sample disc without one (Esc ends it)",
       &LaunchPlayer},
      {"FRONTEND", "the front-end double: gamepad presses and keystrokes (Esc ends it)",
       &Launch<KeystrokeLister>},
      {"ZOR", "the jukebox front end: plays discs of C:\\MUSIC, keypad +/- change discs",
       &LaunchJukebox},
  };
  return programs;
}

const ProgramEntry* FindProgram(std::string_view name) {
  for (std::string_view suffix : {".EXE", ".COM"}) {
    if (name.size() > suffix.size() && SameName(name.substr(name.size() - suffix.size()), suffix)) {
      name.remove_suffix(suffix.size());
      break;
    }
  }
  for (const ProgramEntry& program : Programs()) {
    if (SameName(name, program.name)) return &program;
  }
  return nullptr;
}

}  // namespace zorpc
