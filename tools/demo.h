// The demo: drive C: prepared with a configuration for a 20x4 LCD and a gamepad, and three discs.
#pragma once

#include <string>
#include <vector>

#include "pc/sim/dos_files.h"

namespace zorpc {

// Writes ZOR.INI, ZORLCD.INI and ZORGP.INI (each unless C: has it) and the discs' lyrics,
// disc.nfo and discinfo.txt files.
void PrepareDemoDrive(sim::DosFiles& files);

// What the prompt runs first in the interactive demo: ZORTSR, then the front end.
std::vector<std::string> DemoStartLines();

}  // namespace zorpc
