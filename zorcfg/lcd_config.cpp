// The LCD configuration form: built from ZORLCD.INI and zor.ini, applied to zor.ini at the end.
#include "zorcfg/lcd_config.h"

#include <array>    // the line mode options
#include <cstddef>  // size_t

#include "common/bounded_string.h"  // View
#include "common/config_records.h"  // section and key names, line modes

namespace {

// An old key that hand-edited [LCD] sections may still hold; it goes with the definition's keys.
constexpr char kFlowKey[] = "FLOW";

constexpr uint8_t kLcdChoiceField = 1;
constexpr uint8_t kFirstLineField = 2;

constexpr const char* kLineLabels[kLcdLineCount] = {"Line1", "Line2", "Line3", "Line4"};
constexpr const char* kLineHelps[kLcdLineCount] = {
    "Data to be displayed on LCD, Line1", "Data to be displayed on LCD, Line2",
    "Data to be displayed on LCD, Line3", "Data to be displayed on LCD, Line4"};

constexpr std::array<FieldOption, kLineModeCount> LineModeOptions() {
  std::array<FieldOption, kLineModeCount> options{};
  for (size_t i = 0; i < kLineModeCount; ++i) {
    options[i] = FieldOption{ConstantView(kLineModes[i].label), ConstantView(kLineModes[i].code)};
  }
  return options;
}
constexpr auto kLineModeOptions = LineModeOptions();

TextView ActiveConfig() {
  return View(kActiveConfigBase);
}

}  // namespace

LcdConfiguration::LcdConfiguration(IniEngine& ini, LcdDefinitions& definitions)
    : ini_(ini), definitions_(definitions) {}

void LcdConfiguration::BuildLineChoice(SettingsField& field, uint8_t line) {
  StartChoiceField(field, View(kLineLabels[line - 1]), View(kLineHelps[line - 1]),
                   kLineModeOptions.data(), kLineModeCount);
  const IniText code =
      ini_.IniReadString(ActiveConfig(), View(kLineModeSection), View(kLineKeys[line - 1]),
                         View(LineModeInfoOf(kDefaultLineModes[line - 1]).code));
  field.selection = FindOption(field.options, code.View(), 1, field.count);
}

// "Disabled" and the library's names; the name in zor.ini selects its option only when it is
// spelt exactly as in the list.
FileCheck LcdConfiguration::BuildLcdConfiguration(LcdConfigurationForm& form) {
  FileCheck check{definitions_.LoadLcdList(), View(kLcdLibraryBase)};
  const IniText active =
      ini_.IniReadString(ActiveConfig(), View(kLcdSection), View(kNameKey), View(kNoDeviceName));
  form.lcds.Build(form.fields[kLcdChoiceField - 1], View("LCD Display"), View("LCD Type"),
                  definitions_.LcdNames(), definitions_.LcdCount(), active.View());
  for (uint8_t line = 1; line <= kLcdLineCount; ++line) {
    BuildLineChoice(form.fields[kFirstLineField + line - 2], line);
  }
  if (check.problem == IniProblem::kNone) check = {ini_.IniCheck(ActiveConfig()), ActiveConfig()};
  form.usable = check.problem == IniProblem::kNone;
  return check;
}

IniProblem LcdConfiguration::ReadChosenDefinition(const LcdConfigurationForm& form) {
  const SettingsField& lcd = form.fields[kLcdChoiceField - 1];
  if (lcd.selection == 1) return IniProblem::kNone;
  definitions_.ResetLcdDefinitionForm();
  return definitions_.ReadLcdDefinition(lcd.Value());
}

// The definition's keys are copied from the library as it stands now, so that hand edits of
// [LCD] in zor.ini never survive a run.
void LcdConfiguration::ApplyLcdConfiguration(const LcdConfigurationForm& form) {
  const SettingsField& lcd = form.fields[kLcdChoiceField - 1];
  const TextView section = View(kLcdSection);
  if (lcd.selection > 1) {
    ini_.IniWriteString(ActiveConfig(), section, View(kNameKey), lcd.Value());
    definitions_.WriteLcdKeys(ActiveConfig(), section);
  } else {
    ini_.IniWriteString(ActiveConfig(), section, View(kNameKey), View(kNoDeviceName));
    EraseLcdKeys(ActiveConfig(), section);
  }
  for (uint8_t line = 1; line <= kLcdLineCount; ++line) {
    const SettingsField& field = form.fields[kFirstLineField + line - 2];
    ini_.IniWriteString(ActiveConfig(), View(kLineModeSection), View(kLineKeys[line - 1]),
                        field.Code());
  }
}

void LcdConfiguration::EraseLcdKeys(TextView file, TextView section) {
  for (const char* key : kLcdKeys) ini_.IniDeleteKey(file, section, View(key));
  ini_.IniDeleteKey(file, section, View(kFlowKey));
}
