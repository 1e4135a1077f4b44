// The LCD configuration: which library definition is the active LCD and what its four lines
// show, held in a settings form while the program runs and written into zor.ini at its end.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"            // TextView
#include "zorcfg/form.h"      // SettingsField, NameChoice
#include "zorcfg/ini.h"       // IniEngine, FileCheck
#include "zorcfg/lcd_defs.h"  // LcdDefinitions

// Field 1 chooses the LCD, fields 2 to 5 the line modes of lines 1 to 4.
constexpr uint8_t kLcdConfigurationFields = 5;

// The form and the names it offers. `usable` is 0 when it was built from a file that could not be
// read whole: nothing of it may then be written anywhere.
struct LcdConfigurationForm {
  SettingsField fields[kLcdConfigurationFields];
  NameChoice lcds;
  uint8_t usable;
};

class LcdConfiguration {
 public:
  LcdConfiguration(IniEngine& ini, LcdDefinitions& definitions);

  // Fills the form from the library's list and from zor.ini.
  FileCheck BuildLcdConfiguration(LcdConfigurationForm& form);
  // Reads the chosen definition from the library into the definition form, when one is chosen.
  // Done before zor.ini is written, since the engine caches one file at a time.
  IniProblem ReadChosenDefinition(const LcdConfigurationForm& form);
  // Writes [LCD] (the chosen name and the definition's keys, or NAME=NONE without them) and
  // [LCDCFG] of zor.ini from the form, unsaved.
  void ApplyLcdConfiguration(const LcdConfigurationForm& form);
  // Deletes the definition's keys and FLOW from `section` of `file`, unsaved.
  void EraseLcdKeys(TextView file, TextView section);

 private:
  void BuildLineChoice(SettingsField& field, uint8_t line);

  IniEngine& ini_;
  LcdDefinitions& definitions_;
};
