// The LCD configuration: which library definition is the active LCD and what its four lines
// show, held in a settings form while the program runs and written into zor.ini at its end.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"            // TextView
#include "zorcfg/form.h"      // SettingsForm
#include "zorcfg/ini.h"       // IniEngine
#include "zorcfg/lcd_defs.h"  // LcdDefinitions

// Field 1 chooses the LCD, fields 2 to 5 the line modes of lines 1 to 4.
constexpr uint8_t kLcdConfigurationFields = 5;

class LcdConfiguration {
 public:
  LcdConfiguration(IniEngine& ini, LcdDefinitions& definitions);

  // Fills the form from the library's list and from zor.ini.
  void BuildLcdConfiguration(SettingsForm& form);
  // Writes [LCD] (the chosen name and the definition's keys, or NAME=NONE without them) and
  // [LCDCFG] of zor.ini from the form; the line codes wait for the next save of zor.ini.
  void ApplyLcdConfiguration(const SettingsForm& form);
  // Deletes the definition's keys and FLOW from `section` of `file`, then saves the file.
  void EraseLcdKeys(TextView file, TextView section);

 private:
  void BuildLcdChoice(SettingsField& field);
  void BuildLineChoice(SettingsField& field, uint8_t line);
  void SaveFile(TextView file);

  IniEngine& ini_;
  LcdDefinitions& definitions_;
};
