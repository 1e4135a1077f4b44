// The gamepad definitions library, its menu with adding (by learning) and deleting, and the
// gamepad configuration form, all through the INI engine.
#include "zorcfg/gamepad_defs.h"

#include "common/bounded_string.h"  // BoundedString, View

namespace {

constexpr const char* kNill = "NILL";  // the engine's marker word: delete, or save

constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kWhite = 15;

constexpr uint8_t kNameBoxLeft = 25;
constexpr uint8_t kNameBoxTop = 10;
constexpr uint8_t kNameBoxRight = 54;
constexpr uint8_t kBoxTop = 8;
constexpr uint8_t kBoxRight = 52;
constexpr uint8_t kQuestionLeft = 28;
constexpr uint8_t kNoticeLeft = 30;
constexpr uint8_t kLearningLeft = 3;
constexpr uint8_t kLearningTop = 3;
constexpr uint8_t kLearningRight = 78;
constexpr uint8_t kLearningBottom = 24;

constexpr uint8_t kYes = 1;
constexpr uint8_t kMenuAddNew = 1;
constexpr uint8_t kMenuDelete = 2;
constexpr uint8_t kDisabledOption = 1;

constexpr const char* kFieldLabel = "Gamepad";
constexpr const char* kFieldHelp = "Gamepad Type";
constexpr const char* kDisabledLabel = "Disabled";

constexpr const char* kNameBoxTitle = " Add Gamepad Defnition ";
constexpr const char* kNameBoxPrompt = "Enter a name for your Gamepad.";
constexpr const char* kLearningTitle = "Gamepad";
constexpr const char* kSaveQuestion = "Save new gamepad entry?";
constexpr const char* kNameTaken = "Names for gamepads need to be unique.  Please try again.";
constexpr const char* kListFull =
    "Limit of 20 Gamepad definitions has been reached.  Delete some unused entries and try "
    "again.";
constexpr const char* kDeleteQuestion = "Are you sure?";
constexpr const char* kNothingToDelete = "There are no Gamepad defs to delete.";

TextView Library() {
  return View(kGamepadLibraryBase);
}

TextView Nill() {
  return View(kNill);
}

// The list key of entry `number`: "GAMEPAD" and the number in decimal.
IniText ListKey(uint8_t number) {
  IniText key{};
  key.Assign(kGamepadListEntryPrefix);
  key.Append(DecimalText(number).View());
  return key;
}

TextView CutToName(TextView name) {
  if (name.length > kDefinitionNameLength) name.length = kDefinitionNameLength;
  return name;
}

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(TextView a, TextView b) {
  if (a.length != b.length) return false;
  for (uint16_t i = 0; i < a.length; ++i) {
    if (UpperCase(a.chars[i]) != UpperCase(b.chars[i])) return false;
  }
  return true;
}

}  // namespace

GamepadDefinitions::GamepadDefinitions(IniEngine& ini, TextUi& ui, UartDriver& uart)
    : ini_(ini), ui_(ui), learning_(uart, working_) {}

// ---- The library ----

void GamepadDefinitions::LoadGamepadList() {
  count_ = 0;
  bool inRun = true;  // no empty entry so far
  for (uint8_t number = 1; number <= kMaxDefinitions; ++number) {
    GamepadListEntry& entry = list_[number - 1];
    entry.Assign(
        ini_.IniReadString(Library(), View(kGamepadListSection), ListKey(number).View(), View(""))
            .View());
    inRun = inRun && !entry.Empty();
    if (inRun) count_ = number;
  }
}

void GamepadDefinitions::ReadGamepadDefinition(TextView name) {
  const TextView section = CutToName(name);
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    working_.Value(key) = ReadGamepadValue(section, key);
  }
}

// The keys are written as signed 16-bit numbers, so a button word with bit 15 set stands as a
// negative number; the engine's word reader takes such a number's low 16 bits.
uint16_t GamepadDefinitions::ReadGamepadValue(TextView section, uint8_t keyIndex) {
  const TextView key = View(kGamepadKeys[keyIndex]);
  const uint16_t fallback = kDefaultGamepadDefinition.Value(keyIndex);
  return ini_.IniReadWord(Library(), section, key, fallback);
}

void GamepadDefinitions::WriteGamepadDefinition(TextView file, TextView section) {
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    ini_.IniWriteInteger(file, section, View(kGamepadKeys[key]), int16_t(working_.Value(key)));
  }
  ini_.IniWriteString(file, Nill(), Nill(), Nill());
}

void GamepadDefinitions::EraseGamepadKeys(TextView file, TextView section) {
  for (const char* key : kGamepadKeys) ini_.IniWriteString(file, section, View(key), Nill());
  ini_.IniWriteString(file, Nill(), Nill(), Nill());
}

void GamepadDefinitions::AddGamepadToList(TextView name, uint8_t number) {
  const TextView cut = CutToName(name);
  ini_.IniWriteString(Library(), View(kGamepadListSection), ListKey(number).View(), cut);
  WriteGamepadDefinition(Library(), cut);
}

// ---- The configuration form ----

void GamepadDefinitions::BuildGamepadConfiguration(SettingsForm& form) {
  configurationForm_ = &form;
  SettingsField& field = form.Field(1);
  field.label.Assign(kFieldLabel);
  field.help.Assign(kFieldHelp);
  field.kind = kChoiceField;
  field.optionLabels[kDisabledOption - 1].Assign(kDisabledLabel);
  LoadGamepadList();
  for (uint8_t number = 1; number <= count_; ++number) {
    field.optionLabels[number].Assign(list_[number - 1].View());
  }
  field.count = uint8_t(count_ + 1);
  const IniText active = ini_.IniReadString(View(kActiveConfigBase), View(kGamepadSection),
                                            View(kNameKey), View(kNoDeviceName));
  field.selection = kDisabledOption;
  for (uint8_t option = 2; option <= field.count; ++option) {
    if (field.optionLabels[option - 1].Equals(active.View())) field.selection = option;
  }
}

TextView GamepadDefinitions::ChosenGamepadName(const SettingsForm& form) {
  const SettingsField& field = form.Field(1);
  if (field.selection == kDisabledOption) return View("");
  return field.Value().View();
}

// ---- The definitions menu ----

void GamepadDefinitions::GamepadDefinitionsMenu() {
  MenuItem items[2];
  items[0].Assign("Add New");
  items[1].Assign("Delete");
  for (uint8_t chosen = kMenuAddNew;;) {
    LoadGamepadList();
    chosen = ui_.MenuBox(kBlack, kLightGrey, kWhite, kDarkGrey, kSingleLineFrame, View(""), items,
                         2, chosen);
    if (chosen == kMenuAddNew) AddGamepad();
    if (chosen == kMenuDelete) ChooseGamepadToDelete();
    if (chosen == 0) return;
  }
}

void GamepadDefinitions::AddGamepad() {
  if (count_ >= kMaxDefinitions) {
    ShowNotice(kNoticeLeft, kListFull);
    return;
  }
  BoundedString<255> name;
  ui_.InputBox(name, kNameBoxLeft, kNameBoxTop, kNameBoxRight, kBlack, kLightGrey,
               View(kNameBoxTitle), View(kNameBoxPrompt), kDefinitionNameLength);
  if (name.Empty()) return;
  if (NameRefused(name.View())) {
    ShowNotice(kNoticeLeft, kNameTaken);
    return;
  }
  for (uint16_t& mask : working_.buttonMasks) mask = 0;
  ui_.OpenFramedWindow(kLearningLeft, kLearningTop, kLearningRight, kLearningBottom,
                       kDoubleLineFrame, View(kLearningTitle), kBlue, kLightGrey);
  const bool learned = learning_.LearnGamepad();
  ui_.PopScreen();
  if (learned && Confirmed(kSaveQuestion)) {
    ++count_;
    AddGamepadToList(name.View(), count_);
  }
}

// Names select sections without regard to letter case, so a name may not equal a listed one
// in any case. Nor may it equal the list's own section or the engine's marker word, which would
// make its section the list or turn its writes into deletions.
bool GamepadDefinitions::NameRefused(TextView name) const {
  if (SameIgnoringCase(name, View(kGamepadListSection)) || SameIgnoringCase(name, Nill())) {
    return true;
  }
  for (uint8_t number = 1; number <= count_; ++number) {
    if (SameIgnoringCase(name, list_[number - 1].View())) return true;
  }
  return false;
}

void GamepadDefinitions::ChooseGamepadToDelete() {
  if (count_ == 0) {
    ShowNotice(kQuestionLeft, kNothingToDelete);
    return;
  }
  const uint8_t chosen = ui_.MenuBox(kBlack, kLightGrey, kWhite, kDarkGrey, kSingleLineFrame,
                                     View(""), list_, count_, 1);
  if (chosen != 0) DeleteGamepad(chosen);
}

// The gamepad's section and the whole list go; the list is written again without the entry, as
// a new section at the end of the file.
void GamepadDefinitions::DeleteGamepad(uint8_t number) {
  if (!Confirmed(kDeleteQuestion)) return;
  ini_.IniWriteString(Library(), GamepadName(number).View(), Nill(), Nill());
  ini_.IniWriteString(Library(), View(kGamepadListSection), Nill(), Nill());
  for (uint8_t entry = 1; entry <= count_; ++entry) {
    if (entry == number) continue;
    const uint8_t newNumber = entry < number ? entry : uint8_t(entry - 1);
    ini_.IniWriteString(Library(), View(kGamepadListSection), ListKey(newNumber).View(),
                        GamepadName(entry).View());
  }
  ini_.IniWriteString(Library(), Nill(), Nill(), Nill());
  if (configurationForm_ != nullptr) BuildGamepadConfiguration(*configurationForm_);
}

void GamepadDefinitions::ShowNotice(uint8_t x1, const char* text) {
  ui_.ChoiceBox(x1, kBoxTop, kBoxRight, kBlue, kLightGrey, View(""), View(text), 0, View("Back"),
                View(""), 1);
}

bool GamepadDefinitions::Confirmed(const char* question) {
  return ui_.ChoiceBox(kQuestionLeft, kBoxTop, kBoxRight, kBlue, kLightGrey, View(""),
                       View(question), 1, View("Yes"), View("No"), kYes) == kYes;
}
