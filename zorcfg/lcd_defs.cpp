// The LCD definitions library: the definition form, its keys in ZORLCD.INI, and the editor menu.
#include "zorcfg/lcd_defs.h"

#include <array>    // the option tables
#include <cstddef>  // size_t

#include "common/bounded_string.h"  // View
#include "common/hex.h"             // ByteToHex
#include "zorcfg/dialogs.h"         // notices, questions, NameRefused

namespace {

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

// The editor's menus: black on light grey, white on dark grey for the selection.
constexpr uint8_t kMenuForeground = 0;
constexpr uint8_t kMenuBackground = 7;
constexpr uint8_t kMenuSelectedForeground = 15;
constexpr uint8_t kMenuSelectedBackground = 8;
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

// The options of the choice fields, read in place from the tables of the records.
template <class Entry, size_t N, class Pick>
constexpr std::array<FieldOption, N> OptionsOf(const Entry (&table)[N], Pick pick) {
  std::array<FieldOption, N> options{};
  for (size_t i = 0; i < N; ++i) options[i] = pick(table[i]);
  return options;
}

// A choice whose label is its code.
constexpr FieldOption SameLabelAndCode(const char* text) {
  return FieldOption{ConstantView(text), ConstantView(text)};
}

constexpr auto kBaudOptions =
    OptionsOf(kBaudRates, [](const BaudRateChoice& rate) { return SameLabelAndCode(rate.code); });
constexpr auto kDataBitOptions = OptionsOf(kDataBitChoices, SameLabelAndCode);
constexpr auto kParityOptions = OptionsOf(kParities, [](const ParityChoice& parity) {
  return FieldOption{ConstantView(parity.label), TextView{&parity.letter, 1}};
});
constexpr auto kStopBitOptions = OptionsOf(kStopBitChoices, SameLabelAndCode);
constexpr auto kSizeOptions =
    OptionsOf(kLcdSizes, [](const LcdSize& size) { return SameLabelAndCode(size.code); });
constexpr auto kFirstPositionOptions = OptionsOf(kFirstPositionChoices, SameLabelAndCode);

// A number's decimal text as DecimalText writes it, built when the program is built.
struct ConstantDecimal {
  char chars[24];
  uint16_t length;

  constexpr void Append(char c) { chars[length++] = c; }
  constexpr void AppendNumber(uint32_t value) {
    const uint16_t first = length;
    do {
      for (uint16_t c = length; c > first; --c) chars[c] = chars[c - 1];
      chars[first] = char('0' + value % 10);
      ++length;
      value /= 10;
    } while (value != 0);
  }
  constexpr TextView View() const { return TextView{chars, length}; }
};

constexpr ConstantDecimal DecimalOf(uint32_t value) {
  ConstantDecimal text{};
  text.AppendNumber(value);
  return text;
}

// The number of the last option whose code is `code`, 1 when none is: the choice that
// FindOption falls back to for a value found in no option, worked out when the program is built.
template <size_t N>
constexpr uint8_t OptionNumber(const std::array<FieldOption, N>& options, TextView code) {
  return FindOption(options.data(), code, 1, uint8_t(N));
}

// OptionNumber of the decimal text of `value`.
template <size_t N>
constexpr uint8_t OptionNumber(const std::array<FieldOption, N>& options, uint32_t value) {
  return OptionNumber(options, DecimalOf(value).View());
}

// The choices that a new definition starts from.
constexpr uint8_t kInitialBaud = OptionNumber(kBaudOptions, ConstantView("9600"));
constexpr uint8_t kInitialDataBits = OptionNumber(kDataBitOptions, ConstantView("8"));
constexpr uint8_t kInitialParity = OptionNumber(kParityOptions, ConstantView("N"));
constexpr uint8_t kInitialStopBits = OptionNumber(kStopBitOptions, ConstantView("1"));
constexpr uint8_t kInitialSize = OptionNumber(kSizeOptions, ConstantView("20x4"));
constexpr uint8_t kInitialFirstPosition = OptionNumber(kFirstPositionOptions, ConstantView("1"));
// The choices that replace a value found in no option.
constexpr uint8_t kFallbackBaud = OptionNumber(kBaudOptions, kFallbackBaudRate);
constexpr uint8_t kFallbackDataBitsChoice = OptionNumber(kDataBitOptions, kFallbackDataBits);
constexpr uint8_t kFallbackParityChoice =
    OptionNumber(kParityOptions, TextView{&kFallbackParity, 1});
constexpr uint8_t kFallbackStopBitsChoice = OptionNumber(kStopBitOptions, kFallbackStopBits);
constexpr uint8_t kFallbackSize = OptionNumber(kSizeOptions, ConstantView(kFallbackLcdSize.code));
constexpr uint8_t kFallbackFirstPositionChoice =
    OptionNumber(kFirstPositionOptions, kFallbackFirstPosition);
// The two text choices of a definition whose keys are missing.
constexpr uint8_t kDefaultBaud =
    FindOption(kBaudOptions.data(), DecimalOf(kDefaultLcdDefinition.baudRate).View(), kFallbackBaud,
               uint8_t(kBaudOptions.size()));
constexpr uint8_t kDefaultParity =
    FindOption(kParityOptions.data(), TextView{&kDefaultLcdDefinition.parity, 1},
               kFallbackParityChoice, uint8_t(kParityOptions.size()));

// The number (or, for a size, the two numbers) that a numeric choice's code is the decimal text
// of: a number read from the library picks the option whose number it is, as its decimal text
// would pick the option of that code, without the text being written.
struct OptionValue {
  uint16_t first;
  uint16_t second;  // a size's rows
};

// The digits from `from` up to the first character that is not one.
constexpr uint16_t DigitsAt(TextView code, uint16_t& from) {
  uint16_t value = 0;
  for (; from < code.length && code.chars[from] >= '0' && code.chars[from] <= '9'; ++from) {
    value = uint16_t(value * 10 + (code.chars[from] - '0'));
  }
  return value;
}

template <size_t N>
constexpr std::array<OptionValue, N> ValuesOf(const std::array<FieldOption, N>& options) {
  std::array<OptionValue, N> values{};
  for (size_t i = 0; i < N; ++i) {
    uint16_t at = 0;
    values[i].first = DigitsAt(options[i].code, at);
    ++at;  // over the "x" of a size
    values[i].second = DigitsAt(options[i].code, at);
  }
  return values;
}

// Whether each option, and no later one, is the one whose code is the decimal text of its number
// (`sized`: of its two numbers with an "x" between them): then a number picks the same option
// whether it is compared as a number or as a text.
template <size_t N>
constexpr bool ValuesAreCodes(const std::array<FieldOption, N>& options,
                              const std::array<OptionValue, N>& values, bool sized) {
  for (size_t i = 0; i < N; ++i) {
    if (options[i].code.length >= kOptionCodeLength) return false;  // never cut when sought
    ConstantDecimal text = DecimalOf(values[i].first);
    if (sized) {
      text.Append('x');
      text.AppendNumber(values[i].second);
    }
    if (FindOption(options.data(), text.View(), 0, uint8_t(N)) != i + 1) return false;
  }
  return true;
}

constexpr auto kDataBitValues = ValuesOf(kDataBitOptions);
constexpr auto kStopBitValues = ValuesOf(kStopBitOptions);
constexpr auto kSizeValues = ValuesOf(kSizeOptions);
constexpr auto kFirstPositionValues = ValuesOf(kFirstPositionOptions);
static_assert(ValuesAreCodes(kDataBitOptions, kDataBitValues, false));
static_assert(ValuesAreCodes(kStopBitOptions, kStopBitValues, false));
static_assert(ValuesAreCodes(kSizeOptions, kSizeValues, true));
static_assert(ValuesAreCodes(kFirstPositionOptions, kFirstPositionValues, false));

// The option whose number is `number` (a negative number is none's); `fallback` when none is.
template <size_t N>
uint8_t OptionOfNumber(const std::array<OptionValue, N>& values, int16_t number, uint8_t fallback) {
  for (uint8_t i = 0; i < N; ++i) {
    if (int32_t(values[i].first) == number) return uint8_t(i + 1);
  }
  return fallback;
}

// The option whose numbers are `columns` and `rows`; `fallback` when none is.
template <size_t N>
uint8_t OptionOfSize(const std::array<OptionValue, N>& values, int16_t columns, int16_t rows,
                     uint8_t fallback) {
  for (uint8_t i = 0; i < N; ++i) {
    if (int32_t(values[i].first) == columns && int32_t(values[i].second) == rows) {
      return uint8_t(i + 1);
    }
  }
  return fallback;
}

// A literal's text, its length given by its type: no count when the form is started.
template <size_t Size>
constexpr TextView Literal(const char (&text)[Size]) {
  return TextView{text, uint16_t(Size - 1)};
}

template <size_t Label, size_t Help, size_t N>
void StartChoice(SettingsField& field, const char (&label)[Label], const char (&help)[Help],
                 const std::array<FieldOption, N>& options, uint8_t selection) {
  StartChoiceField(field, Literal(label), Literal(help), options.data(), uint8_t(N));
  field.selection = selection;
}

template <size_t Label, size_t Initial, size_t Help>
void StartHex(SettingsField& field, const char (&label)[Label], uint8_t digits,
              const char (&initial)[Initial], const char (&help)[Help]) {
  StartHexField(field, Literal(label), Literal(help), digits, Literal(initial));
}

}  // namespace

LcdDefinitions::LcdDefinitions(IniEngine& ini, TextUi& ui)
    : ini_(ini), ui_(ui), form_{}, names_{}, count_(0) {}

SettingsField& LcdDefinitions::Field(uint8_t number) {
  return form_[number - 1];
}

// ---- The form and the file ----

void LcdDefinitions::ResetLcdDefinitionForm() {
  ResetChoiceFields();
  ResetHexFields();
}

// The serial line and the geometry, on the values that a definition added from scratch starts
// with.
void LcdDefinitions::ResetChoiceFields() {
  StartChoice(Field(kBaudField), "Bits per second", "Data rate in bits per second", kBaudOptions,
              kInitialBaud);
  StartChoice(Field(kDataBitsField), "Data Bits", "Data bits", kDataBitOptions, kInitialDataBits);
  StartChoice(Field(kParityField), "Parity", "Parity", kParityOptions, kInitialParity);
  StartChoice(Field(kStopBitsField), "Stop Bits", "Stop Bits", kStopBitOptions, kInitialStopBits);
  StartChoice(Field(kSizeField), "LCD Dimensions", "Number of columns by number of rows",
              kSizeOptions, kInitialSize);
  StartChoice(Field(kFirstColumnField), "Start Column",
              "Some LCDs start at column 0, instead of column 1.", kFirstPositionOptions,
              kInitialFirstPosition);
  StartChoice(Field(kFirstRowField), "Start Row", "Some LCDs start at row 0, instead of row 1.",
              kFirstPositionOptions, kInitialFirstPosition);
}

// The commands start empty, the two single bytes at 00.
void LcdDefinitions::ResetHexFields() {
  StartHex(Field(kClearField), "Clear Screen", 4, "",
           "Command to clear the LCD display, in hex.  (Example: FE58)");
  StartHex(Field(kHideCursorField), "Hide Cursor", 8, "",
           "Command(s) for hiding the cursor on the LCD display, in hex.  (Example: FE54FE4B)");
  StartHex(Field(kGotoField), "GotoXY", 4, "",
           "Command for setting the cursor position, in hex.  (Example: FE47)");
  StartHex(Field(kGotoOffsetField), "GotoXY Offset", 2, "00",
           "Used for LCDs that use a one-byte position for the GotoXY command.  If the offset is "
           "00, the normal GotoXY command is used.  Otherwise the GotoXY command is followed by "
           "(row*lcdwidth) + column+GotoXYOffset.");
  StartHex(Field(kCustomCharField), "Custom Char", 4, "",
           "Command used for defining custom characters, in hex.  (Example: FE4E)");
  StartHex(Field(kCustomStartField), "Custom Char Start", 2, "00",
           "ASCII code, in hex, for the first custom character  (Example: 00)");
}

// The option whose code is `code`; when none is, the option numbered `fallback`.
void LcdDefinitions::SelectCode(uint8_t field, TextView code, uint8_t fallback) {
  SettingsField& choice = Field(field);
  choice.selection = FindOption(choice.options, code, fallback, choice.count);
}

// The numbers of the keys that hold one, as a reader of the library takes them: the defaults
// until the keys are read.
struct LcdDefinitions::KeyNumbers {
  LcdDefinitions& form;
  int16_t numbers[kLcdKeyCount];
};

// The fourteen keys are read in one pass over the section. A text key's value goes to its field
// as it is read; the numbers are gathered and shown once all are read, as the size takes two of
// them. A value that matches none of a choice field's codes selects the choice that replaces it
// on writing; absent keys give the defaults.
IniProblem LcdDefinitions::ReadLcdDefinition(TextView name) {
  DefinitionName cut{};
  cut.Assign(name);
  const LcdDefinition& defaults = kDefaultLcdDefinition;
  KeyNumbers read{*this, {}};
  read.numbers[kLengthKey] = defaults.dataBits;
  read.numbers[kStopKey] = defaults.stopBits;
  read.numbers[kColumnsKey] = defaults.columns;
  read.numbers[kRowsKey] = defaults.rows;
  read.numbers[kFirstColumnKey] = defaults.firstColumn;
  read.numbers[kFirstRowKey] = defaults.firstRow;
  read.numbers[kGotoOffsetKey] = defaults.gotoOffset;
  read.numbers[kCustomStartKey] = defaults.firstCustomChar;
  Field(kBaudField).selection = kDefaultBaud;
  Field(kParityField).selection = kDefaultParity;
  TakeText(kClearKey, defaults.clearCommand.View());
  TakeText(kHideCursorKey, defaults.hideCursorCommand.View());
  TakeText(kGotoKey, defaults.gotoCommand.View());
  TakeText(kCustomCharKey, defaults.customCharCommand.View());
  ini_.IniReadKeys(Library(), cut.View(), kLcdKeys, kLcdKeyCount, &read,
                   [](void* numbers, uint8_t position, TextView value) {
                     KeyNumbers& keys = *static_cast<KeyNumbers*>(numbers);
                     const uint8_t key = uint8_t(position - 1);
                     if (kKeyPlaces[key].stored == Stored::kText) {
                       keys.form.TakeText(key, value);
                     } else {
                       keys.numbers[key] = IniEngine::IntegerValue(value, keys.numbers[key]);
                     }
                   });
  ShowNumbers(read.numbers);
  return ini_.IniCheck(Library());
}

// Command texts are taken as they stand, cut only to what the field can hold.
void LcdDefinitions::TakeText(uint8_t key, TextView text) {
  if (key == kBaudKey) {
    SelectCode(kBaudField, text, kFallbackBaud);
  } else if (key == kParityKey) {
    SelectCode(kParityField, text, kFallbackParityChoice);
  } else {
    Field(kKeyPlaces[key].field).hexText.Assign(text);
  }
}

// A byte is shown as two hexadecimal digits; a number outside 0 to 255 shows its low 8 bits, the
// byte that the readers of zor.ini take from it as well.
void LcdDefinitions::ShowNumbers(const int16_t (&numbers)[kLcdKeyCount]) {
  Field(kDataBitsField).selection =
      OptionOfNumber(kDataBitValues, numbers[kLengthKey], kFallbackDataBitsChoice);
  Field(kStopBitsField).selection =
      OptionOfNumber(kStopBitValues, numbers[kStopKey], kFallbackStopBitsChoice);
  Field(kSizeField).selection =
      OptionOfSize(kSizeValues, numbers[kColumnsKey], numbers[kRowsKey], kFallbackSize);
  Field(kFirstColumnField).selection =
      OptionOfNumber(kFirstPositionValues, numbers[kFirstColumnKey], kFallbackFirstPositionChoice);
  Field(kFirstRowField).selection =
      OptionOfNumber(kFirstPositionValues, numbers[kFirstRowKey], kFallbackFirstPositionChoice);
  Field(kGotoOffsetField).hexText.Assign(ByteToHex(uint8_t(numbers[kGotoOffsetKey])).View());
  Field(kCustomStartField).hexText.Assign(ByteToHex(uint8_t(numbers[kCustomStartKey])).View());
}

void LcdDefinitions::WriteKey(TextView file, TextView section, uint8_t key) {
  const KeyPlace place = kKeyPlaces[key];
  const TextView value = Field(place.field).Code();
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

void LcdDefinitions::WriteLcdKeys(TextView file, TextView section) {
  for (uint8_t key = 0; key < kLcdKeyCount; ++key) WriteKey(file, section, key);
}

bool LcdDefinitions::WriteLcdDefinition(TextView file, TextView section) {
  WriteLcdKeys(file, section);
  return ini_.IniSave(file) == IniEngine::kSaved;
}

bool LcdDefinitions::StoreLcdDefinition(TextView name, uint8_t number) {
  DefinitionName cut{};
  cut.Assign(name);
  ini_.IniWriteString(Library(), View(kLcdListSection), ListKey(number).View(), cut.View());
  return WriteLcdDefinition(Library(), cut.View());
}

IniProblem LcdDefinitions::LoadLcdList() {
  ini_.IniReadNumberedKeys(Library(), View(kLcdListSection), View(kLcdListEntryPrefix), names_,
                           kMaxDefinitions);
  count_ = 0;
  while (count_ < kMaxDefinitions && !names_[count_].Empty()) ++count_;
  return ini_.IniCheck(Library());
}

// ---- The menu ----

bool LcdDefinitions::LcdDefinitionsMenu() {
  bool deleted = false;
  uint8_t choice = kEditItem;
  for (;;) {
    const IniProblem problem = LoadLcdList();
    if (problem != IniProblem::kNone) {
      TellLoadProblem(ui_, Library(), problem);
      return deleted;
    }
    choice = ui_.MenuBox(kMenuForeground, kMenuBackground, kMenuSelectedForeground,
                         kMenuSelectedBackground, kSingleLineFrame, TextView{"", 0}, kMenuItems,
                         kMenuItemCount, choice);
    if (choice == 0) return deleted;
    if (choice == kAddItem) AddLcdDefinition();
    if (choice == kEditItem) EditLcdDefinition();
    if (choice == kDeleteItem && DeleteLcdDefinition()) deleted = true;
  }
}

// The names of the list as a menu, the first one selected; 0 for Esc.
uint8_t LcdDefinitions::ChooseLcd() {
  return ui_.MenuBox(kMenuForeground, kMenuBackground, kMenuSelectedForeground,
                     kMenuSelectedBackground, kSingleLineFrame, TextView{"", 0}, names_, count_, 1);
}

// A save that failed leaves the library as it was, and the menu shows it so.
void LcdDefinitions::Store(TextView name, uint8_t number) {
  if (!StoreLcdDefinition(name, number)) TellSaveFailed(ui_, Library());
}

void LcdDefinitions::AddLcdDefinition() {
  if (count_ >= kMaxDefinitions) {
    ShowNotice(ui_, kNoticeLeft,
               View("Limit of 20 LCD definitions has been reached.  Delete some unused entries "
                    "and try again."));
    return;
  }
  BoundedString<255> name{};
  ui_.InputBox(name, kNameBoxLeft, kNameBoxTop, kNameBoxRight, kMenuForeground, kMenuBackground,
               View(" Add LCD Defnition "), View("Enter a name for your LCD character display."),
               kDefinitionNameLength);
  if (name.Empty()) return;
  if (NameRefused(name.View(), View(kLcdListSection), names_, count_)) {
    ShowNotice(ui_, kNoticeLeft,
               View("Names for LCD character displays need to be unique.  Please try again."));
    return;
  }
  ResetLcdDefinitionForm();
  EditSettingsForm(ui_, form_, kLcdDefinitionFields);  // the question comes whatever it reports
  if (!AnswerIsYes(ui_, View("Save new LCD entry?"))) return;
  Store(name.View(), uint8_t(count_ + 1));
}

void LcdDefinitions::EditLcdDefinition() {
  if (count_ == 0) {
    ShowNotice(ui_, kShortNoticeLeft, View("There are no existing LCDs to edit."));
    return;
  }
  const uint8_t number = ChooseLcd();
  if (number == 0) return;
  ResetLcdDefinitionForm();
  ReadLcdDefinition(LcdName(number).View());
  if (EditSettingsForm(ui_, form_, kLcdDefinitionFields) &&
      AnswerIsYes(ui_, View("Save Changes?"))) {
    Store(LcdName(number).View(), number);
  }
}

bool LcdDefinitions::DeleteLcdDefinition() {
  if (count_ == 0) {
    ShowNotice(ui_, kShortNoticeLeft, View("There are no LCDs to delete."));
    return false;
  }
  const uint8_t number = ChooseLcd();
  if (number == 0 || !AnswerIsYes(ui_, View("Are you sure?"))) return false;
  if (RemoveFromLibrary(number)) return true;
  TellSaveFailed(ui_, Library());
  return false;
}

// Drops the definition's section and the whole list, then writes the list anew without the
// entry: the engine appends the new list section at the end of the file.
bool LcdDefinitions::RemoveFromLibrary(uint8_t number) {
  ini_.IniDeleteSection(Library(), LcdName(number).View());
  ini_.IniDeleteSection(Library(), View(kLcdListSection));
  for (uint8_t entry = 1; entry <= count_; ++entry) {
    if (entry == number) continue;
    const uint8_t renumbered = entry < number ? entry : uint8_t(entry - 1);
    ini_.IniWriteString(Library(), View(kLcdListSection), ListKey(renumbered).View(),
                        LcdName(entry).View());
  }
  return ini_.IniSave(Library()) == IniEngine::kSaved;
}
