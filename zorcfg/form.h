// The settings form: a framed list of choice and hexadecimal fields with the current field's help,
// edited in place, and the conversions its callers use to fill it and read it back.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/config_records.h"  // DefinitionName, kMaxDefinitions
#include "pc/pc.h"                  // TextView
#include "zorcfg/decimal.h"         // DecimalText, DecimalNumber (the form's callers use them too)
#include "zorcfg/ui.h"              // TextUi, MenuItem

constexpr uint8_t kChoiceField = 0;
constexpr uint8_t kHexTextField = 1;
constexpr uint8_t kMaxFormFields = 20;    // of which at most 17 fit inside the frame
constexpr uint8_t kMaxFieldOptions = 21;  // "Disabled" and up to 20 definition names
constexpr uint8_t kOptionCodeLength = 10;

using HexText = BoundedString<20>;

// A constant text seen whole; usable where a table of options is built at compile time.
constexpr TextView ConstantView(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  return TextView{text, length};
}

// One option of a choice field: the text shown, and the value that the caller stores for it (for
// example "9600" or "N"; not every form uses it). Both point into constant tables or into the
// form that owns the option list.
struct FieldOption {
  TextView label;
  TextView code;
};

// A field holds only what it shows and what the user changes: its texts and options are read in
// place, from the constant tables or from its form's own copy of a library's names.
struct SettingsField {
  TextView label;              // shown at the left
  TextView help;               // shown while the field is current
  uint8_t kind;                // kChoiceField or kHexTextField
  uint8_t count;               // choice: number of options; hex text: most digits
  uint8_t selection;           // choice: the option shown, from 1; hex text: 1
  const FieldOption* options;  // choice: its options; hex text: none
  HexText hexText;             // hex text: the typed digits

  // The text shown as the field's value: the selected option's label, or the typed digits.
  TextView Value() const {
    return kind == kHexTextField ? hexText.View() : options[selection - 1].label;
  }
  // What the caller stores: the selected option's code, or the typed digits.
  TextView Code() const {
    return kind == kHexTextField ? hexText.View() : options[selection - 1].code;
  }
  // A hex text field, or a choice with more than one option.
  bool Changeable() const { return kind == kHexTextField || count > 1; }
};

// Makes `field` a choice among `options` (label and help are constant texts), on option 1.
void StartChoiceField(SettingsField& field, TextView label, TextView help,
                      const FieldOption* options, uint8_t count);
// Makes `field` a hex text field of at most `digits` digits holding `initial`.
void StartHexField(SettingsField& field, TextView label, TextView help, uint8_t digits,
                   TextView initial);

// A choice of "Disabled" or one of a library's names, as the names stood when it was built: the
// form that owns it keeps offering them while the library changes, until it is built again.
struct NameChoice {
  DefinitionName names[kMaxDefinitions];
  FieldOption options[kMaxFieldOptions];

  // Fills `field` with "Disabled" and the first `count` names of `list` (cut to 20 characters);
  // the option spelt exactly as `active` is selected (the last one if several are), else
  // "Disabled".
  void Build(SettingsField& field, TextView label, TextView help, const MenuItem* list,
             uint8_t count, TextView active);
};

// Runs the form's screen on `fields[0]` to `fields[fieldCount - 1]` (at most 17 fit) until Esc;
// true when a digit was typed or deleted or a choice moved. The screen is given back as it was.
bool EditSettingsForm(TextUi& ui, SettingsField* fields, uint8_t fieldCount);

// Shows `text` wrapped to `width` from (column, row) of the current window in the current
// attribute, padded with blanks to 11 rows of 23 so that a longer earlier text disappears.
void ShowHelpBox(TextView text, uint8_t column, uint8_t row, uint16_t width);

// The option (from 1) among the first `count` whose code is exactly `value` cut to 10
// characters, the last one when several are; `defaultIndex` when none is. A constant
// expression for constant options, so that fixed choices are found when the program is built.
constexpr uint8_t FindOption(const FieldOption* options, TextView value, uint8_t defaultIndex,
                             uint8_t count) {
  if (value.length > kOptionCodeLength) value.length = kOptionCodeLength;
  uint8_t found = defaultIndex;
  for (uint8_t number = 1; number <= count; ++number) {
    const TextView code = options[number - 1].code;
    // A code of another length is passed over; the others are compared up to their first
    // difference, most often their first character.
    if (code.length != value.length) continue;
    uint16_t same = 0;
    while (same < value.length && code.chars[same] == value.chars[same]) ++same;
    if (same == value.length) found = number;
  }
  return found;
}

// The byte written as up to two upper-case hexadecimal digits; missing digits count as 0 in
// front ("" is 0, "A" is 10).
uint8_t HexByteValue(TextView text);
