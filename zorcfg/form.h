// The settings form: a framed list of choice and hexadecimal fields with the current field's help,
// edited in place, and the conversions its callers use to fill it and read it back.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView
#include "zorcfg/decimal.h"         // DecimalText, DecimalNumber (the form's callers use them too)
#include "zorcfg/ui.h"              // TextUi

constexpr uint8_t kChoiceField = 0;
constexpr uint8_t kHexTextField = 1;
constexpr uint8_t kMaxFormFields = 20;
constexpr uint8_t kMaxFieldOptions = 21;  // "Disabled" and up to 20 definition names

using OptionLabel = BoundedString<20>;
using OptionCode = BoundedString<10>;

struct SettingsField {
  BoundedString<20> label;                     // shown at the left
  uint8_t kind;                                // kChoiceField or kHexTextField
  uint8_t count;                               // choice: number of options; hex text: most digits
  OptionLabel optionLabels[kMaxFieldOptions];  // hex text: the first holds the typed digits
  OptionCode optionCodes[kMaxFieldOptions];    // what the caller stores for each option
  uint8_t selection;                           // choice: the option shown, from 1; hex text: 1
  BoundedString<255> help;                     // shown while the field is current

  // The text shown as the field's value: the selected option's label, or the typed digits.
  const OptionLabel& Value() const {
    return optionLabels[kind == kHexTextField ? 0 : selection - 1];
  }
  OptionLabel& HexText() { return optionLabels[0]; }
  // A hex text field, or a choice with more than one option.
  bool Changeable() const { return kind == kHexTextField || count > 1; }
};

// The fields numbered from 1; the caller keeps the field count beside the form.
struct SettingsForm {
  SettingsField fields[kMaxFormFields];

  SettingsField& Field(uint8_t number) { return fields[number - 1]; }
  const SettingsField& Field(uint8_t number) const { return fields[number - 1]; }
};

// Runs the form's screen on fields 1 to `fieldCount` (at most 17 fit) until Esc; true when a
// digit was typed or deleted or a choice moved. The screen is given back as it was.
bool EditSettingsForm(TextUi& ui, SettingsForm& form, uint8_t fieldCount);

// Shows `text` wrapped to `width` from (column, row) of the current window in the current
// attribute, padded with blanks to 11 rows of 23 so that a longer earlier text disappears.
void ShowHelpBox(TextView text, uint8_t column, uint8_t row, uint16_t width);

// The option (from 1) among the first `count` whose code is exactly `value` cut to 10
// characters, the last one when several are; `defaultIndex` when none is.
uint8_t FindOption(const OptionCode* codes, TextView value, uint8_t defaultIndex, uint8_t count);

// The byte written as up to two upper-case hexadecimal digits; missing digits count as 0 in
// front ("" is 0, "A" is 10).
uint8_t HexByteValue(TextView text);
