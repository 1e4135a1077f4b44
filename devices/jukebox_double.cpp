// A stand-in for the jukebox front end: plays a disc, then takes the keystroke left for it.
#include "devices/jukebox_double.h"

#include <cstdio>

#include "pc/pc.h"
#include "pc/sim/console.h"
#include "pc/sim/machine.h"

namespace dev {

namespace {

// The view only borrows the text's bytes, so the string must outlive the call that uses it. A
// temporary built from a literal does, since it lives until the full PcWrite expression ends.
TextView ViewOf(const std::string& text) {
  return TextView{text.data(), uint16_t(text.size())};
}

}  // namespace

void JukeboxDouble::Main() {
  // Everything below needs at least one disc: the index into the collection and both modulo steps
  // by its size.
  if (discs.empty()) PcExit(0);
  sim::Machine& pc = sim::Machine::Current();
  while (true) {
    ShowMenu();
    // Each pass gets a fresh player. Its disc and key log must be set before Call, because the
    // player's Main reads them from the start.
    PlayerProgram& player = pc.Begin<PlayerProgram>("");
    player.disc = discs[size_t(currentDisc)];
    player.keyLog = keyLog;
    pc.Call([&] { player.Main(); });
    const int count = int(discs.size());
    // The player uses up the Esc that ends it, so leaving the front end takes another one, read
    // here.
    switch (WaitForKey()) {
      case kFrontEndNextDisc:
      case kFrontEndNextDir:
        // With three discs, disc 2 goes on to (2 + 1) % 3 = 0.
        currentDisc = (currentDisc + 1) % count;
        break;
      case kFrontEndPreviousDisc:
      case kFrontEndPreviousDir:
        // Adding the count first keeps the sum from going negative: from disc 0 of three, (0 + 3 -
        // 1) % 3 = 2.
        currentDisc = (currentDisc + count - 1) % count;
        break;
      case kFrontEndQuit:
        PcExit(0);
      default:
        break;  // any other key plays the same disc again
    }
  }
}

void JukeboxDouble::ShowMenu() {
  PcSetTextAttribute(0x1F);
  PcClearScreen();
  PcWrite(ViewOf("ZOR - the disc collection\r\n\r\n"));
  for (size_t i = 0; i < discs.size(); ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %zu. %s - %s\r\n", int(i) == currentDisc ? ">" : " ",
                  i + 1, discs[i].band.c_str(), discs[i].album.c_str());
    PcWrite(ViewOf(line));
  }
  PcWrite(ViewOf("\r\nKeypad + / - choose the disc, Esc leaves.\r\n"));
}

// BIOS keyboard function 0 waits for a keystroke and removes it from the buffer. AX then holds the
// scan code high and the character low, the layout of the kFrontEnd constants.
uint16_t JukeboxDouble::WaitForKey() {
  Regs regs{};
  regs.ax = 0x0000;
  PcInterrupt(0x16, regs);
  return regs.ax;
}

std::vector<PlayerDisc> DemoDiscs() {
  std::vector<PlayerDisc> discs(3);
  discs[0] = {"Mountain Echo",
              "High Passes",
              "1979",
              "C:\\MUSIC\\ECHO",
              {{"First Light", 95, 128}, {"Ridge Walk", 120, 160}, {"Snow Line", 80, 192}}};
  discs[1] = {"The Lanterns",
              "Harbour Nights",
              "1984",
              "C:\\MUSIC\\LANTERNS",
              {{"Low Tide", 110, 192}, {"Rope and Sail", 90, 192}, {"Lighthouse", 140, 256}}};
  discs[2] = {"Copper Wire",
              "Signals",
              "",
              "C:\\MUSIC\\COPPER",
              {{"Dial Tone", 70, 128},
               {"Carrier", 100, 128},
               {"Static Bloom", 130, 160},
               {"Last Relay", 85, 128}}};
  return discs;
}

void PutDemoFiles(sim::DosFiles& files, const std::vector<PlayerDisc>& discs) {
  for (const PlayerDisc& disc : discs) {
    for (size_t t = 0; t < disc.tracks.size(); ++t) {
      char name[32];
      // Tracks count from 1 here, so index 0 gives \01.LYR, matching the number in the player's
      // \01.MP3. The leading backslash joins the name to a directory that ends without one.
      std::snprintf(name, sizeof name, "\\%02zu.LYR", t + 1);
      const std::string& title = disc.tracks[t].title;
      files.Put(disc.directory + name, title + "\r\n\r\nThe words of " + title + "\r\nfrom " +
                                           disc.album +
                                           ",\r\nline after line,\r\nverse after "
                                           "verse,\r\nuntil the music ends.\r\n");
    }
    files.Put(disc.directory + "\\DISC.NFO", disc.album + " by " + disc.band +
                                                 ".\r\nRecorded live in one long night,\r\nmixed "
                                                 "on a borrowed desk.\r\n\r\nSide one opens "
                                                 "quietly.\r\n");
    files.Put(disc.directory + "\\DISCINFO.TXT", disc.band + "\r\n" + disc.album + "\r\n");
  }
}

}  // namespace dev
