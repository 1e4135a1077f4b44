// The LCD definitions library ZORLCD.INI: its name list, the definition form, the conversions
// between the form and the file, and the menu that adds, edits and deletes definitions.
#pragma once

#include <cstdint>  // fixed widths

#include "common/config_records.h"  // kMaxDefinitions
#include "pc/pc.h"                  // TextView
#include "zorcfg/form.h"            // SettingsField
#include "zorcfg/ini.h"             // IniEngine
#include "zorcfg/ui.h"              // TextUi, MenuItem

constexpr uint8_t kLcdDefinitionFields = 13;

// The editor of one program run. The definition form lives as long as the run; every add and
// every edit starts from its initial values.
class LcdDefinitions {
 public:
  LcdDefinitions(IniEngine& ini, TextUi& ui);

  // The menu of the main menu item "Add/Edit LCD Defs", until Esc; true when a definition was
  // deleted from the library (the configuration form then offers it no more). A library that
  // cannot be read is told about and not offered.
  bool LcdDefinitionsMenu();

  // The definition form with its initial values: the defaults' choices, empty commands.
  void ResetLcdDefinitionForm();
  // Fills the form from the section `name` (cut to 20 characters) of the library; what the
  // engine tells about the library.
  IniProblem ReadLcdDefinition(TextView name);
  // Writes the form's fourteen keys into `section` of `file`, unsaved.
  void WriteLcdKeys(TextView file, TextView section);
  // The keys, then a save of the file; true when it was saved.
  bool WriteLcdDefinition(TextView file, TextView section);
  // Sets list entry `number` to `name` (cut to 20 characters) and writes the definition there;
  // true when ZORLCD.INI was saved.
  bool StoreLcdDefinition(TextView name, uint8_t number);
  // Reads the twenty list entries again; the count is the run of non-empty ones from the first.
  // A library that cannot be used reads as empty.
  IniProblem LoadLcdList();

  uint8_t LcdCount() const { return count_; }
  const MenuItem& LcdName(uint8_t number) const { return names_[number - 1]; }
  const MenuItem* LcdNames() const { return names_; }
  SettingsField* DefinitionForm() { return form_; }

 private:
  void AddLcdDefinition();
  void EditLcdDefinition();
  bool DeleteLcdDefinition();
  bool RemoveFromLibrary(uint8_t number);
  void Store(TextView name, uint8_t number);
  uint8_t ChooseLcd();

  SettingsField& Field(uint8_t number);
  void ResetChoiceFields();
  void ResetHexFields();
  struct KeyNumbers;
  void SelectCode(uint8_t field, TextView code, uint8_t fallback);
  void TakeText(uint8_t key, TextView text);
  void ShowNumbers(const int16_t (&numbers)[kLcdKeyCount]);
  void WriteKey(TextView file, TextView section, uint8_t key);

  IniEngine& ini_;
  TextUi& ui_;
  SettingsField form_[kLcdDefinitionFields];
  MenuItem names_[kMaxDefinitions];
  uint8_t count_;
};
