// The gamepad half of the configuration program: the library of learned gamepads in ZORGP.INI,
// its menu (add by learning, delete), and the form that chooses the active gamepad.
#pragma once

#include <cstdint>  // fixed widths

#include "common/config_records.h"  // GamepadDefinition, kMaxDefinitions
#include "common/serial.h"          // UartDriver
#include "pc/pc.h"                  // TextView
#include "zorcfg/form.h"            // SettingsField, NameChoice
#include "zorcfg/gamepad_learn.h"   // GamepadLearning
#include "zorcfg/ini.h"             // IniEngine, IniProblem, FileCheck
#include "zorcfg/ui.h"              // TextUi, MenuItem

// A name of the gamepad list; hand-edited files may hold names longer than the 20 typed ones.
using GamepadListEntry = MenuItem;

// The fields of the gamepad configuration form: the one choice "Gamepad".
constexpr uint8_t kGamepadFormFields = 1;

// The form and the names it offers; `usable` as for the LCD configuration form.
struct GamepadConfigurationForm {
  SettingsField field;
  NameChoice gamepads;
  uint8_t usable;
};

class GamepadDefinitions {
 public:
  GamepadDefinitions(IniEngine& ini, TextUi& ui, UartDriver& uart);
  GamepadDefinitions(const GamepadDefinitions&) = delete;
  GamepadDefinitions& operator=(const GamepadDefinitions&) = delete;

  // ---- The library ----
  // Reads the list of names from ZORGP.INI: the run of non-empty entries from GAMEPAD1. A
  // library that cannot be used reads as empty.
  IniProblem LoadGamepadList();
  uint8_t GamepadCount() const { return count_; }
  // Entry `number` of the list, from 1.
  const GamepadListEntry& GamepadName(uint8_t number) const { return list_[number - 1]; }

  // The working definition: what was learned or read last, and what the writes store.
  GamepadDefinition& WorkingDefinition() { return working_; }
  // Reads the section of `name` (cut to 20 characters) from ZORGP.INI into the working
  // definition; absent keys and values that are no number give the library's defaults. What the
  // engine tells about the library.
  IniProblem ReadGamepadDefinition(TextView name);
  // Writes the working definition's sixteen keys into `section` of `file`, unsaved.
  void WriteGamepadKeys(TextView file, TextView section);
  // The keys, then a save of the file; true when it was saved.
  bool WriteGamepadDefinition(TextView file, TextView section);
  // Deletes the sixteen keys from `section` of `file`, unsaved.
  void EraseGamepadKeys(TextView file, TextView section);
  // Makes `name` (cut to 20 characters) entry `number` of the list and writes the working
  // definition as its section; true when ZORGP.INI was saved.
  bool AddGamepadToList(TextView name, uint8_t number);

  // ---- The screens ----
  // Fills the form's field: "Disabled" and the library's names, the one that zor.ini names as
  // active selected. The form is remembered and built again after every deletion.
  FileCheck BuildGamepadConfiguration(GamepadConfigurationForm& form);
  // The gamepad chosen on the form; empty for "Disabled".
  static TextView ChosenGamepadName(const GamepadConfigurationForm& form);
  // The menu of the library, "Add New" and "Delete", until Esc.
  void GamepadDefinitionsMenu();

 private:
  void AddGamepad();
  void ChooseGamepadToDelete();
  void DeleteGamepad(uint8_t number);

  IniEngine& ini_;
  TextUi& ui_;
  GamepadDefinition working_{};
  GamepadLearning learning_;
  GamepadListEntry list_[kMaxDefinitions]{};
  uint8_t count_ = 0;
  GamepadConfigurationForm* configurationForm_ = nullptr;  // rebuilt after a deletion
};
