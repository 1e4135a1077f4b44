// The LCD configuration form: built from ZORLCD.INI and zor.ini, applied to zor.ini at the end.
#include "zorcfg/lcd_config.h"

#include "common/bounded_string.h"  // View
#include "common/config_records.h"  // section and key names, line modes

namespace {

constexpr char kMarker[] = "NILL";
// An old key that hand-edited [LCD] sections may still hold; it goes with the definition's keys.
constexpr char kFlowKey[] = "FLOW";

constexpr uint8_t kLcdChoiceField = 1;
constexpr uint8_t kFirstLineField = 2;

TextView ActiveConfig() {
  return View(kActiveConfigBase);
}

void StartChoice(SettingsField& field, TextView label, TextView help) {
  field.label.Assign(label);
  field.kind = kChoiceField;
  field.count = 0;
  field.selection = 1;
  field.help.Assign(help);
}

void AddOption(SettingsField& field, TextView label, TextView code) {
  field.optionLabels[field.count].Assign(label);
  field.optionCodes[field.count].Assign(code);
  ++field.count;
}

// "Line" followed by the line's number, 1 to 4.
BoundedString<4 + 1> LineName(uint8_t line) {
  BoundedString<4 + 1> name{};
  name.Assign("Line");
  name.Append(char('0' + line));
  return name;
}

}  // namespace

LcdConfiguration::LcdConfiguration(IniEngine& ini, LcdDefinitions& definitions)
    : ini_(ini), definitions_(definitions) {}

void LcdConfiguration::SaveFile(TextView file) {
  ini_.IniWriteString(file, View(kMarker), View(kMarker), View(kMarker));
}

// "Disabled" and the library's names; the name in zor.ini selects its option only when it is
// spelt exactly as in the list.
void LcdConfiguration::BuildLcdChoice(SettingsField& field) {
  definitions_.LoadLcdList();
  StartChoice(field, View("LCD Display"), View("LCD Type"));
  AddOption(field, View("Disabled"), TextView{"", 0});
  for (uint8_t number = 1; number <= definitions_.LcdCount(); ++number) {
    AddOption(field, definitions_.LcdName(number).View(), TextView{"", 0});
  }
  const IniText active =
      ini_.IniReadString(ActiveConfig(), View(kLcdSection), View(kNameKey), View(kNoDeviceName));
  for (uint8_t option = 2; option <= field.count; ++option) {
    if (field.optionLabels[option - 1].Equals(active.View())) field.selection = option;
  }
}

void LcdConfiguration::BuildLineChoice(SettingsField& field, uint8_t line) {
  BoundedString<255> help{};
  help.Assign("Data to be displayed on LCD, ");
  help.Append(LineName(line).View());
  StartChoice(field, LineName(line).View(), help.View());
  for (const LineModeInfo& mode : kLineModes) AddOption(field, View(mode.label), View(mode.code));
  const IniText code =
      ini_.IniReadString(ActiveConfig(), View(kLineModeSection), View(kLineKeys[line - 1]),
                         View(LineModeInfoOf(kDefaultLineModes[line - 1]).code));
  field.selection = FindOption(field.optionCodes, code.View(), 1, field.count);
}

void LcdConfiguration::BuildLcdConfiguration(SettingsForm& form) {
  BuildLcdChoice(form.Field(kLcdChoiceField));
  for (uint8_t line = 1; line <= kLcdLineCount; ++line) {
    BuildLineChoice(form.Field(uint8_t(kFirstLineField + line - 1)), line);
  }
}

// The definition's keys are copied from the library as it stands now, so that hand edits of
// [LCD] in zor.ini never survive a run.
void LcdConfiguration::ApplyLcdConfiguration(const SettingsForm& form) {
  ini_.IniDropCache();
  const SettingsField& lcd = form.Field(kLcdChoiceField);
  const TextView section = View(kLcdSection);
  if (lcd.selection > 1) {
    const TextView name = lcd.Value().View();
    ini_.IniWriteString(ActiveConfig(), section, View(kNameKey), name);
    SaveFile(ActiveConfig());
    definitions_.ResetLcdDefinitionForm();
    definitions_.ReadLcdDefinition(name);  // loads ZORLCD.INI into the cache
    ini_.IniDropCache();
    definitions_.WriteLcdDefinition(ActiveConfig(), section);
  } else {
    ini_.IniWriteString(ActiveConfig(), section, View(kNameKey), View(kNoDeviceName));
    EraseLcdKeys(ActiveConfig(), section);
  }
  for (uint8_t line = 1; line <= kLcdLineCount; ++line) {
    const SettingsField& field = form.Field(uint8_t(kFirstLineField + line - 1));
    ini_.IniWriteString(ActiveConfig(), View(kLineModeSection), View(kLineKeys[line - 1]),
                        field.optionCodes[field.selection - 1].View());
  }
}

void LcdConfiguration::EraseLcdKeys(TextView file, TextView section) {
  for (const char* key : kLcdKeys) ini_.IniWriteString(file, section, View(key), View(kMarker));
  ini_.IniWriteString(file, section, View(kFlowKey), View(kMarker));
  SaveFile(file);
}
