// The library screens' dialogs: notices and yes/no questions in the toolkit's boxes, the notices
// that tell about a file that cannot be read or saved, and the rule for new definition names.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"       // TextView
#include "zorcfg/ini.h"  // IniProblem
#include "zorcfg/ui.h"   // TextUi, MenuItem

// Where a notice box starts: short texts at column 28, longer ones at 30.
constexpr uint8_t kShortNoticeLeft = 28;
constexpr uint8_t kNoticeLeft = 30;

// A notice with the single button "Back" at (x, 8)-(52), blue on light grey.
void ShowNotice(TextUi& ui, uint8_t x, TextView text);
// A question with "Yes" and "No" at (28, 8)-(52), "Yes" first selected; true for "Yes".
bool AnswerIsYes(TextUi& ui, TextView question);

// Tells that the file of base name `base` exists but could not be read whole, or does not fit
// the cache, and that it is left alone.
void TellLoadProblem(TextUi& ui, TextView base, IniProblem problem);
// Tells that a save of the file of base name `base` failed and that the file is as it was.
void TellSaveFailed(TextUi& ui, TextView base);

// A new definition's name is refused when it equals a listed one in any letter case (sections
// are found without regard to case), the library's list section `listSection` or the engine's
// marker word in any case, or when it starts with "NONE", which every reader of zor.ini takes
// for "no device".
bool NameRefused(TextView name, TextView listSection, const MenuItem* list, uint8_t count);
