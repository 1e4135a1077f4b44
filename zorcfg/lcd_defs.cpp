// The LCD definitions library: the definition form, its keys in ZORLCD.INI, and the editor menu.
#include "zorcfg/lcd_defs.h"

#include <cstddef>  // size_t

#include "common/bounded_string.h"  // View
#include "common/hex.h"             // ByteToHex
#include "zorcfg/lcd_config.h"      // LcdConfiguration

namespace {

constexpr char kMarker[] = "NILL";

// Fields of the LCD definition form.
enum LcdField : uint8_t {
  kBaudField = 1,
  kDataBitsField,
  kParityField,
  kStopBitsField,
  kSizeField,
  kFirstColumnField,
  kFirstRowField,
  kClearField,
  kHideCursorField,
  kGotoField,
  kGotoOffsetField,
  kCustomCharField,
  kCustomStartField,
};

// Positions of the keys in kLcdKeys.
enum LcdKey : uint8_t {
  kBaudKey,
  kLengthKey,
  kParityKey,
  kStopKey,
  kColumnsKey,
  kRowsKey,
  kFirstColumnKey,
  kFirstRowKey,
  kClearKey,
  kHideCursorKey,
  kGotoKey,
  kGotoOffsetKey,
  kCustomCharKey,
  kCustomStartKey,
};

// How a field's value stands in the file.
enum class Stored : uint8_t {
  kText,     // as it is: a choice's code or the typed digits
  kNumber,   // a choice's code as a decimal number
  kColumns,  // the size code's number before its "x"
  kRows,     // the size code's number after its "x"
  kHexByte,  // two typed hexadecimal digits as a decimal number
};

struct KeyPlace {
  uint8_t field;
  Stored stored;
};

// Indexed like kLcdKeys.
constexpr KeyPlace kKeyPlaces[kLcdKeyCount] = {
    {kBaudField, Stored::kText},          {kDataBitsField, Stored::kNumber},
    {kParityField, Stored::kText},        {kStopBitsField, Stored::kNumber},
    {kSizeField, Stored::kColumns},       {kSizeField, Stored::kRows},
    {kFirstColumnField, Stored::kNumber}, {kFirstRowField, Stored::kNumber},
    {kClearField, Stored::kText},         {kHideCursorField, Stored::kText},
    {kGotoField, Stored::kText},          {kGotoOffsetField, Stored::kHexByte},
    {kCustomCharField, Stored::kText},    {kCustomStartField, Stored::kHexByte}};

// The editor's menus and dialogs: black on light grey, white on dark grey for the selection.
constexpr uint8_t kMenuForeground = 0;
constexpr uint8_t kMenuBackground = 7;
constexpr uint8_t kMenuSelectedForeground = 15;
constexpr uint8_t kMenuSelectedBackground = 8;
constexpr uint8_t kDialogForeground = 1;  // blue
constexpr uint8_t kDialogBackground = 7;
constexpr uint8_t kDialogTop = 8;
constexpr uint8_t kDialogRight = 52;
constexpr uint8_t kQuestionLeft = 28;
constexpr uint8_t kNoticeLeft = 30;       // limit and name notices
constexpr uint8_t kEmptyNoticeLeft = 28;  // nothing to edit or delete
constexpr uint16_t kYesButton = 1;
constexpr uint8_t kNameBoxLeft = 25;
constexpr uint8_t kNameBoxTop = 10;
constexpr uint8_t kNameBoxRight = 54;

enum MenuChoice : uint8_t { kAddItem = 1, kEditItem, kDeleteItem };
constexpr uint8_t kMenuItemCount = 3;
constexpr MenuItem kMenuItems[kMenuItemCount] = {ConstantText<MenuItem::kCapacity>("Add New"),
                                                 ConstantText<MenuItem::kCapacity>("Edit"),
                                                 ConstantText<MenuItem::kCapacity>("Delete")};

TextView Key(uint8_t key) {
  return View(kLcdKeys[key]);
}

TextView Library() {
  return View(kLcdLibraryBase);
}

char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

bool SameIgnoringCase(TextView a, TextView b) {
  if (a.length != b.length) return false;
  for (uint16_t i = 0; i < a.length; ++i) {
    if (UpperChar(a.chars[i]) != UpperChar(b.chars[i])) return false;
  }
  return true;
}

// "LCD" followed by the number in decimal.
BoundedString<10> ListKey(uint8_t number) {
  BoundedString<10> key{};
  key.Assign(kLcdListEntryPrefix);
  key.Append(DecimalText(number).View());
  return key;
}

// The number before (part 0) or after (part 1) the first "x" of a size code.
int16_t SizePart(TextView code, uint8_t part) {
  uint16_t cross = 0;
  while (cross < code.length && code.chars[cross] != 'x') ++cross;
  if (part == 0) return int16_t(DecimalNumber(TextView{code.chars, cross}));
  if (cross == code.length) return 0;
  return int16_t(
      DecimalNumber(TextView{code.chars + cross + 1, uint16_t(code.length - cross - 1)}));
}

SettingsField& StartField(SettingsField& field, const char* label, uint8_t kind, const char* help) {
  field.label.Assign(label);
  field.kind = kind;
  field.count = 0;
  field.selection = 1;
  field.help.Assign(help);
  return field;
}

void AddOption(SettingsField& field, TextView label, TextView code) {
  field.optionLabels[field.count].Assign(label);
  field.optionCodes[field.count].Assign(code);
  ++field.count;
}

template <size_t N>
void AddNumberOptions(SettingsField& field, const uint8_t (&values)[N]) {
  for (uint8_t value : values) {
    const BoundedString<11> text = DecimalText(value);
    AddOption(field, text.View(), text.View());
  }
}

void StartHexField(SettingsField& field, const char* label, uint8_t digits, const char* initial,
                   const char* help) {
  StartField(field, label, kHexTextField, help).count = digits;
  field.HexText().Assign(initial);
}

// The text that a field stores: a choice's option code, or the typed digits.
TextView StoredText(const SettingsField& field) {
  return field.kind == kChoiceField ? field.optionCodes[field.selection - 1].View()
                                    : field.Value().View();
}

}  // namespace

LcdDefinitions::LcdDefinitions(IniEngine& ini, TextUi& ui)
    : ini_(ini), ui_(ui), form_{}, names_{}, count_(0) {}

// ---- The form and the file ----

void LcdDefinitions::ResetLcdDefinitionForm() {
  ResetChoiceFields();
  ResetHexFields();
}

// The serial line and the geometry, on the values that a definition added from scratch starts
// with.
void LcdDefinitions::ResetChoiceFields() {
  SettingsField& baud = StartField(form_.Field(kBaudField), "Bits per second", kChoiceField,
                                   "Data rate in bits per second");
  for (const BaudRateChoice& rate : kBaudRates) AddOption(baud, View(rate.code), View(rate.code));
  AddNumberOptions(StartField(form_.Field(kDataBitsField), "Data Bits", kChoiceField, "Data bits"),
                   kDataBitChoices);
  SettingsField& parity = StartField(form_.Field(kParityField), "Parity", kChoiceField, "Parity");
  for (const ParityChoice& choice : kParities) {
    AddOption(parity, View(choice.label), TextView{&choice.letter, 1});
  }
  AddNumberOptions(StartField(form_.Field(kStopBitsField), "Stop Bits", kChoiceField, "Stop Bits"),
                   kStopBitChoices);
  SettingsField& size = StartField(form_.Field(kSizeField), "LCD Dimensions", kChoiceField,
                                   "Number of columns by number of rows");
  for (const LcdSize& choice : kLcdSizes) AddOption(size, View(choice.code), View(choice.code));
  AddNumberOptions(StartField(form_.Field(kFirstColumnField), "Start Column", kChoiceField,
                              "Some LCDs start at column 0, instead of column 1."),
                   kFirstPositionChoices);
  AddNumberOptions(StartField(form_.Field(kFirstRowField), "Start Row", kChoiceField,
                              "Some LCDs start at row 0, instead of row 1."),
                   kFirstPositionChoices);
  SelectCode(kBaudField, View("9600"), View("9600"));
  SelectCode(kDataBitsField, View("8"), View("8"));
  SelectCode(kParityField, View("N"), View("N"));
  SelectCode(kStopBitsField, View("1"), View("1"));
  SelectCode(kSizeField, View("20x4"), View("20x4"));
  SelectCode(kFirstColumnField, View("1"), View("1"));
  SelectCode(kFirstRowField, View("1"), View("1"));
}

// The commands start empty, the two single bytes at 00.
void LcdDefinitions::ResetHexFields() {
  StartHexField(form_.Field(kClearField), "Clear Screen", 4, "",
                "Command to clear the LCD display, in hex.  (Example: FE58)");
  StartHexField(
      form_.Field(kHideCursorField), "Hide Cursor", 8, "",
      "Command(s) for hiding the cursor on the LCD display, in hex.  (Example: FE54FE4B)");
  StartHexField(form_.Field(kGotoField), "GotoXY", 4, "",
                "Command for setting the cursor position, in hex.  (Example: FE47)");
  StartHexField(form_.Field(kGotoOffsetField), "GotoXY Offset", 2, "00",
                "Used for LCDs that use a one-byte position for the GotoXY command.  If the "
                "offset is 00, the normal GotoXY command is used.  Otherwise the GotoXY command "
                "is followed by (row*lcdwidth) + column+GotoXYOffset.");
  StartHexField(form_.Field(kCustomCharField), "Custom Char", 4, "",
                "Command used for defining custom characters, in hex.  (Example: FE4E)");
  StartHexField(form_.Field(kCustomStartField), "Custom Char Start", 2, "00",
                "ASCII code, in hex, for the first custom character  (Example: 00)");
}

// The option whose code is `code`; when none is, the one whose code is `fallbackCode`.
void LcdDefinitions::SelectCode(uint8_t field, TextView code, TextView fallbackCode) {
  SettingsField& choice = form_.Field(field);
  const uint8_t fallback = FindOption(choice.optionCodes, fallbackCode, 1, choice.count);
  choice.selection = FindOption(choice.optionCodes, code, fallback, choice.count);
}

IniText LcdDefinitions::ReadText(TextView section, uint8_t key, TextView fallback) {
  return ini_.IniReadString(Library(), section, Key(key), fallback);
}

IniText LcdDefinitions::ReadNumberText(TextView section, uint8_t key, int16_t fallback) {
  IniText text{};
  text.Assign(DecimalText(ini_.IniReadInteger(Library(), section, Key(key), fallback)).View());
  return text;
}

// Command texts are taken as they stand, cut only to what the field can hold.
void LcdDefinitions::ReadCommand(uint8_t field, TextView section, uint8_t key, TextView fallback) {
  form_.Field(field).HexText().Assign(ReadText(section, key, fallback).View());
}

// The byte is shown as two digits; a number outside 0 to 255 shows its low 8 bits, the byte that
// the readers of zor.ini take from it as well.
void LcdDefinitions::ReadHexByte(uint8_t field, TextView section, uint8_t key, uint8_t fallback) {
  const int16_t value = ini_.IniReadInteger(Library(), section, Key(key), fallback);
  form_.Field(field).HexText().Assign(ByteToHex(uint8_t(value)).View());
}

void LcdDefinitions::ReadLcdDefinition(TextView name) {
  DefinitionName cut{};
  cut.Assign(name);
  ReadChoices(cut.View());
  ReadCommands(cut.View());
}

// A value that matches none of a field's codes selects the choice that replaces it on writing.
void LcdDefinitions::ReadChoices(TextView section) {
  const LcdDefinition& defaults = kDefaultLcdDefinition;
  SelectCode(kBaudField,
             ReadText(section, kBaudKey, DecimalText(int32_t(defaults.baudRate)).View()).View(),
             DecimalText(int32_t(kFallbackBaudRate)).View());
  SelectCode(kDataBitsField, ReadNumberText(section, kLengthKey, defaults.dataBits).View(),
             DecimalText(kFallbackDataBits).View());
  SelectCode(kParityField, ReadText(section, kParityKey, TextView{&defaults.parity, 1}).View(),
             TextView{&kFallbackParity, 1});
  SelectCode(kStopBitsField, ReadNumberText(section, kStopKey, defaults.stopBits).View(),
             DecimalText(kFallbackStopBits).View());
  IniText size = ReadNumberText(section, kColumnsKey, defaults.columns);
  size.Append('x');
  size.Append(ReadNumberText(section, kRowsKey, defaults.rows).View());
  SelectCode(kSizeField, size.View(), View(kFallbackLcdSize.code));
  SelectCode(kFirstColumnField,
             ReadNumberText(section, kFirstColumnKey, defaults.firstColumn).View(),
             DecimalText(kFallbackFirstPosition).View());
  SelectCode(kFirstRowField, ReadNumberText(section, kFirstRowKey, defaults.firstRow).View(),
             DecimalText(kFallbackFirstPosition).View());
}

// Absent commands are the usual ones; the two bytes are shown in hexadecimal.
void LcdDefinitions::ReadCommands(TextView section) {
  const LcdDefinition& defaults = kDefaultLcdDefinition;
  ReadCommand(kClearField, section, kClearKey, defaults.clearCommand.View());
  ReadCommand(kHideCursorField, section, kHideCursorKey, defaults.hideCursorCommand.View());
  ReadCommand(kGotoField, section, kGotoKey, defaults.gotoCommand.View());
  ReadHexByte(kGotoOffsetField, section, kGotoOffsetKey, defaults.gotoOffset);
  ReadCommand(kCustomCharField, section, kCustomCharKey, defaults.customCharCommand.View());
  ReadHexByte(kCustomStartField, section, kCustomStartKey, defaults.firstCustomChar);
}

void LcdDefinitions::WriteKey(TextView file, TextView section, uint8_t key) {
  const KeyPlace place = kKeyPlaces[key];
  const TextView value = StoredText(form_.Field(place.field));
  switch (place.stored) {
    case Stored::kText:
      ini_.IniWriteString(file, section, Key(key), value);
      break;
    case Stored::kNumber:
      ini_.IniWriteInteger(file, section, Key(key), int16_t(DecimalNumber(value)));
      break;
    case Stored::kColumns:
    case Stored::kRows:
      ini_.IniWriteInteger(file, section, Key(key),
                           SizePart(value, place.stored == Stored::kColumns ? 0 : 1));
      break;
    case Stored::kHexByte:
      ini_.IniWriteInteger(file, section, Key(key), HexByteValue(value));
      break;
  }
}

void LcdDefinitions::WriteLcdDefinition(TextView file, TextView section) {
  for (uint8_t key = 0; key < kLcdKeyCount; ++key) WriteKey(file, section, key);
  ini_.IniWriteString(file, View(kMarker), View(kMarker), View(kMarker));
}

void LcdDefinitions::StoreLcdDefinition(TextView name, uint8_t number) {
  DefinitionName cut{};
  cut.Assign(name);
  ini_.IniWriteString(Library(), View(kLcdListSection), ListKey(number).View(), cut.View());
  WriteLcdDefinition(Library(), cut.View());
}

void LcdDefinitions::LoadLcdList() {
  count_ = 0;
  bool run = true;
  for (uint8_t number = 1; number <= kMaxDefinitions; ++number) {
    MenuItem& slot = names_[number - 1];
    slot.Assign(ini_.IniReadString(Library(), View(kLcdListSection), ListKey(number).View(),
                                   TextView{"", 0})
                    .View());
    run = run && !slot.Empty();
    if (run) ++count_;
  }
}

// ---- The menu ----

void LcdDefinitions::LcdDefinitionsMenu(LcdConfiguration& configuration,
                                        SettingsForm& configurationForm) {
  uint8_t choice = kEditItem;
  for (;;) {
    LoadLcdList();
    choice = ui_.MenuBox(kMenuForeground, kMenuBackground, kMenuSelectedForeground,
                         kMenuSelectedBackground, kSingleLineFrame, TextView{"", 0}, kMenuItems,
                         kMenuItemCount, choice);
    if (choice == 0) return;
    if (choice == kAddItem) AddLcdDefinition();
    if (choice == kEditItem) EditLcdDefinition();
    if (choice == kDeleteItem) DeleteLcdDefinition(configuration, configurationForm);
  }
}

void LcdDefinitions::ShowNotice(uint8_t x, const char* text) {
  ui_.ChoiceBox(x, kDialogTop, kDialogRight, kDialogForeground, kDialogBackground, TextView{"", 0},
                View(text), 0, View("Back"), TextView{"", 0}, 1);
}

bool LcdDefinitions::AnswerIsYes(const char* question) {
  return ui_.ChoiceBox(kQuestionLeft, kDialogTop, kDialogRight, kDialogForeground,
                       kDialogBackground, TextView{"", 0}, View(question), 1, View("Yes"),
                       View("No"), kYesButton) == kYesButton;
}

// The names of the list as a menu, the first one selected; 0 for Esc.
uint8_t LcdDefinitions::ChooseLcd() {
  return ui_.MenuBox(kMenuForeground, kMenuBackground, kMenuSelectedForeground,
                     kMenuSelectedBackground, kSingleLineFrame, TextView{"", 0}, names_, count_, 1);
}

// A name already in the list, in any letter case, cannot be taken again: sections are found
// without regard to case. Nor can the list section's own name or the engine's marker word, which
// the engine would take for them.
bool LcdDefinitions::NameRefused(TextView name) const {
  if (SameIgnoringCase(name, View(kLcdListSection)) || SameIgnoringCase(name, View(kMarker))) {
    return true;
  }
  for (uint8_t number = 1; number <= count_; ++number) {
    if (SameIgnoringCase(name, LcdName(number).View())) return true;
  }
  return false;
}

void LcdDefinitions::AddLcdDefinition() {
  if (count_ >= kMaxDefinitions) {
    ShowNotice(kNoticeLeft,
               "Limit of 20 LCD definitions has been reached.  Delete some unused entries and try "
               "again.");
    return;
  }
  BoundedString<255> name{};
  ui_.InputBox(name, kNameBoxLeft, kNameBoxTop, kNameBoxRight, kMenuForeground, kMenuBackground,
               View(" Add LCD Defnition "), View("Enter a name for your LCD character display."),
               kDefinitionNameLength);
  if (name.Empty()) return;
  if (NameRefused(name.View())) {
    ShowNotice(kNoticeLeft,
               "Names for LCD character displays need to be unique.  Please try again.");
    return;
  }
  ResetLcdDefinitionForm();
  EditSettingsForm(ui_, form_, kLcdDefinitionFields);  // the question comes whatever it reports
  if (!AnswerIsYes("Save new LCD entry?")) return;
  ++count_;
  StoreLcdDefinition(name.View(), count_);
}

void LcdDefinitions::EditLcdDefinition() {
  if (count_ == 0) {
    ShowNotice(kEmptyNoticeLeft, "There are no existing LCDs to edit.");
    return;
  }
  const uint8_t number = ChooseLcd();
  if (number == 0) return;
  ResetLcdDefinitionForm();
  ReadLcdDefinition(LcdName(number).View());
  if (EditSettingsForm(ui_, form_, kLcdDefinitionFields) && AnswerIsYes("Save Changes?")) {
    StoreLcdDefinition(LcdName(number).View(), number);
  }
}

void LcdDefinitions::DeleteLcdDefinition(LcdConfiguration& configuration,
                                         SettingsForm& configurationForm) {
  if (count_ == 0) {
    ShowNotice(kEmptyNoticeLeft, "There are no LCDs to delete.");
    return;
  }
  const uint8_t number = ChooseLcd();
  if (number == 0 || !AnswerIsYes("Are you sure?")) return;
  RemoveFromLibrary(number);
  configuration.BuildLcdConfiguration(configurationForm);
}

// Drops the definition's section and the whole list, then writes the list anew without the
// entry: the engine appends the new list section at the end of the file.
void LcdDefinitions::RemoveFromLibrary(uint8_t number) {
  const TextView marker = View(kMarker);
  ini_.IniWriteString(Library(), LcdName(number).View(), marker, marker);
  ini_.IniWriteString(Library(), View(kLcdListSection), marker, marker);
  for (uint8_t entry = 1; entry <= count_; ++entry) {
    if (entry == number) continue;
    const uint8_t renumbered = entry < number ? entry : uint8_t(entry - 1);
    ini_.IniWriteString(Library(), View(kLcdListSection), ListKey(renumbered).View(),
                        LcdName(entry).View());
  }
  ini_.IniWriteString(Library(), marker, marker, marker);
}
