// The LCD definitions library ZORLCD.INI: its name list, the definition form, the conversions
// between the form and the file, and the menu that adds, edits and deletes definitions.
#pragma once

#include <cstdint>  // fixed widths

#include "common/config_records.h"  // kMaxDefinitions
#include "pc/pc.h"                  // TextView
#include "zorcfg/form.h"            // SettingsForm
#include "zorcfg/ini.h"             // IniEngine
#include "zorcfg/ui.h"              // TextUi, MenuItem

class LcdConfiguration;

constexpr uint8_t kLcdDefinitionFields = 13;

// The editor of one program run. The definition form lives as long as the run; every add and
// every edit starts from its initial values.
class LcdDefinitions {
 public:
  LcdDefinitions(IniEngine& ini, TextUi& ui);

  // The menu of the main menu item "Add/Edit LCD Defs", until Esc. After a deletion the LCD
  // configuration form is built again from the files.
  void LcdDefinitionsMenu(LcdConfiguration& configuration, SettingsForm& configurationForm);

  // The definition form with its initial values: the defaults' choices, empty commands.
  void ResetLcdDefinitionForm();
  // Fills the form from the section `name` (cut to 20 characters) of the library.
  void ReadLcdDefinition(TextView name);
  // Writes the form's fourteen keys into `section` of `file` and saves that file.
  void WriteLcdDefinition(TextView file, TextView section);
  // Sets list entry `number` to `name` (cut to 20 characters) and writes the definition there.
  void StoreLcdDefinition(TextView name, uint8_t number);
  // Reads the twenty list entries again; the count is the run of non-empty ones from the first.
  void LoadLcdList();

  uint8_t LcdCount() const { return count_; }
  const MenuItem& LcdName(uint8_t number) const { return names_[number - 1]; }
  const SettingsForm& DefinitionForm() const { return form_; }
  SettingsForm& DefinitionForm() { return form_; }

 private:
  void AddLcdDefinition();
  void EditLcdDefinition();
  void DeleteLcdDefinition(LcdConfiguration& configuration, SettingsForm& configurationForm);
  void RemoveFromLibrary(uint8_t number);
  bool NameRefused(TextView name) const;
  uint8_t ChooseLcd();
  void ShowNotice(uint8_t x, const char* text);
  bool AnswerIsYes(const char* question);

  void ResetChoiceFields();
  void ResetHexFields();
  void ReadChoices(TextView section);
  void ReadCommands(TextView section);
  void SelectCode(uint8_t field, TextView code, TextView fallbackCode);
  void ReadCommand(uint8_t field, TextView section, uint8_t key, TextView fallback);
  void ReadHexByte(uint8_t field, TextView section, uint8_t key, uint8_t fallback);
  IniText ReadText(TextView section, uint8_t key, TextView fallback);
  IniText ReadNumberText(TextView section, uint8_t key, int16_t fallback);
  void WriteKey(TextView file, TextView section, uint8_t key);

  IniEngine& ini_;
  TextUi& ui_;
  SettingsForm form_;
  MenuItem names_[kMaxDefinitions];
  uint8_t count_;
};
