// The gamepad definitions library, its menu with adding (by learning) and deleting, and the
// gamepad configuration form, all through the INI engine.
#include "zorcfg/gamepad_defs.h"

#include "common/bounded_string.h"  // BoundedString, View
#include "zorcfg/dialogs.h"         // notices, questions, NameRefused

namespace {

// Keeps the gamepad library in the INI engine's cache and in a list of names held in memory. A
// definition takes two places in the library file: a numbered key in the list section, and a
// section under its own name with its sixteen values. The working definition links the parts:
// learning and reading fill it, and the write methods store it. Changes stay in the engine's cache
// until a save, so the list and the definition reach the disk together. The menu reloads the list
// on every pass, and a saved deletion also rebuilds the configuration form.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kWhite = 15;

constexpr uint8_t kNameBoxLeft = 25;
constexpr uint8_t kNameBoxTop = 10;
constexpr uint8_t kNameBoxRight = 54;
constexpr uint8_t kLearningLeft = 3;
constexpr uint8_t kLearningTop = 3;
constexpr uint8_t kLearningRight = 78;
constexpr uint8_t kLearningBottom = 24;

// These match the positions of the items in the menu, counted from 1; a choice of 0 means the menu
// was left.
constexpr uint8_t kMenuAddNew = 1;
constexpr uint8_t kMenuDelete = 2;

constexpr const char* kFieldLabel = "Gamepad";
constexpr const char* kFieldHelp = "Gamepad Type";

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

// The list key of entry `number`: "GAMEPAD" and the number in decimal.
IniText ListKey(uint8_t number) {
  // Entry 3 gives "GAMEPAD3".
  IniText key{};
  key.Assign(kGamepadListEntryPrefix);
  key.Append(DecimalText(number).View());
  return key;
}

TextView CutToName(TextView name) {
  if (name.length > kDefinitionNameLength) name.length = kDefinitionNameLength;
  return name;
}

}  // namespace

// The learning object keeps a reference to the working definition, so what it learns is there for
// the write methods without a copy.
GamepadDefinitions::GamepadDefinitions(IniEngine& ini, TextUi& ui, UartDriver& uart)
    : ini_(ini), ui_(ui), learning_(uart, working_) {}

// ---- The library ----

IniProblem GamepadDefinitions::LoadGamepadList() {
  ini_.IniReadNumberedKeys(Library(), View(kGamepadListSection), View(kGamepadListEntryPrefix),
                           list_, kMaxDefinitions);
  // Counting stops at the first gap: with GAMEPAD1 and GAMEPAD3 present but no GAMEPAD2, the count
  // is 1 and the third name is not offered.
  count_ = 0;
  while (count_ < kMaxDefinitions && !list_[count_].Empty()) ++count_;
  return ini_.IniCheck(Library());
}

// The keys are written as signed 16-bit numbers, so a button word with bit 15 set stands as a
// negative number; the engine's word reader takes such a number's low 16 bits. All sixteen keys
// are read in one pass over the section.
IniProblem GamepadDefinitions::ReadGamepadDefinition(TextView name) {
  // The defaults go in first because the engine calls back only for keys it finds; otherwise
  // values of the definition read before would remain.
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    working_.Value(key) = kDefaultGamepadDefinition.Value(key);
  }
  ini_.IniReadKeys(Library(), CutToName(name), kGamepadKeys, kGamepadKeyCount, &working_,
                   [](void* definition, uint8_t position, TextView value) {
                     // Positions count from 1 in the order of the key table, the definition's
                     // values from 0.
                     uint16_t& word =
                         static_cast<GamepadDefinition*>(definition)->Value(uint8_t(position - 1));
                     // The word still holds its default here, so passing it as the fallback keeps
                     // it when the text is no number.
                     word = IniEngine::WordValue(value, word);
                   });
  return ini_.IniCheck(Library());
}

void GamepadDefinitions::WriteGamepadKeys(TextView file, TextView section) {
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    // A word of 32769 is written as -32767 and read back as 32769.
    ini_.IniWriteInteger(file, section, View(kGamepadKeys[key]), int16_t(working_.Value(key)));
  }
}

bool GamepadDefinitions::WriteGamepadDefinition(TextView file, TextView section) {
  WriteGamepadKeys(file, section);
  return ini_.IniSave(file) == IniEngine::kSaved;
}

void GamepadDefinitions::EraseGamepadKeys(TextView file, TextView section) {
  for (const char* key : kGamepadKeys) ini_.IniDeleteKey(file, section, View(key));
}

bool GamepadDefinitions::AddGamepadToList(TextView name, uint8_t number) {
  const TextView cut = CutToName(name);
  // This changes only the cache; the save inside the next call stores the list entry and the
  // definition together.
  ini_.IniWriteString(Library(), View(kGamepadListSection), ListKey(number).View(), cut);
  return WriteGamepadDefinition(Library(), cut);
}

// ---- The configuration form ----

FileCheck GamepadDefinitions::BuildGamepadConfiguration(GamepadConfigurationForm& form) {
  // The pointer is kept for later deletions, so the form must outlive them.
  configurationForm_ = &form;
  // The library comes first because the engine caches one file at a time: the read of the active
  // configuration below replaces it. The names are already in the list by then.
  FileCheck check{LoadGamepadList(), Library()};
  const IniText active = ini_.IniReadString(View(kActiveConfigBase), View(kGamepadSection),
                                            View(kNameKey), View(kNoDeviceName));
  form.gamepads.Build(form.field, View(kFieldLabel), View(kFieldHelp), list_, count_,
                      active.View());
  // A library problem is reported ahead of one in the active configuration.
  if (check.problem == IniProblem::kNone) {
    check = {ini_.IniCheck(View(kActiveConfigBase)), View(kActiveConfigBase)};
  }
  form.usable = check.problem == IniProblem::kNone;
  return check;
}

TextView GamepadDefinitions::ChosenGamepadName(const GamepadConfigurationForm& form) {
  // Selection 1 is the "Disabled" entry that stands before the library's names.
  if (form.field.selection == 1) return View("");
  return form.field.Value();
}

// ---- The definitions menu ----

void GamepadDefinitions::GamepadDefinitionsMenu() {
  MenuItem items[2];
  items[0].Assign("Add New");
  items[1].Assign("Delete");
  // The last choice is passed back to the menu, which starts with "Add New".
  for (uint8_t chosen = kMenuAddNew;;) {
    // Loading again on each pass brings the names and their count up to date after an addition, a
    // deletion or a failed save.
    const IniProblem problem = LoadGamepadList();
    if (problem != IniProblem::kNone) {
      TellLoadProblem(ui_, Library(), problem);
      return;
    }
    chosen = ui_.MenuBox(kBlack, kLightGrey, kWhite, kDarkGrey, kSingleLineFrame, View(""), items,
                         2, chosen);
    if (chosen == kMenuAddNew) AddGamepad();
    if (chosen == kMenuDelete) ChooseGamepadToDelete();
    if (chosen == 0) return;
  }
}

void GamepadDefinitions::AddGamepad() {
  if (count_ >= kMaxDefinitions) {
    ShowNotice(ui_, kNoticeLeft, View(kListFull));
    return;
  }
  BoundedString<255> name;
  ui_.InputBox(name, kNameBoxLeft, kNameBoxTop, kNameBoxRight, kBlack, kLightGrey,
               View(kNameBoxTitle), View(kNameBoxPrompt), kDefinitionNameLength);
  if (name.Empty()) return;
  // The list section's name is passed as well, since the new name becomes a section in the same
  // file.
  if (NameRefused(name.View(), View(kGamepadListSection), list_, count_)) {
    ShowNotice(ui_, kNoticeLeft, View(kNameTaken));
    return;
  }
  // Learning resets the four stick directions but not the masks, so they are cleared here.
  for (uint16_t& mask : working_.buttonMasks) mask = 0;
  ui_.OpenFramedWindow(kLearningLeft, kLearningTop, kLearningRight, kLearningBottom,
                       kDoubleLineFrame, View(kLearningTitle), kBlue, kLightGrey);
  const bool learned = learning_.LearnGamepad();
  ui_.PopScreen();
  // After Esc nothing is asked or written. The new number is at most the limit, as a full list was
  // turned away above.
  if (learned && AnswerIsYes(ui_, View(kSaveQuestion)) &&
      !AddGamepadToList(name.View(), uint8_t(count_ + 1))) {
    TellSaveFailed(ui_, Library());
  }
}

void GamepadDefinitions::ChooseGamepadToDelete() {
  if (count_ == 0) {
    ShowNotice(ui_, kShortNoticeLeft, View(kNothingToDelete));
    return;
  }
  const uint8_t chosen = ui_.MenuBox(kBlack, kLightGrey, kWhite, kDarkGrey, kSingleLineFrame,
                                     View(""), list_, count_, 1);
  if (chosen != 0) DeleteGamepad(chosen);
}

// The gamepad's section and the whole list go; the list is written again without the entry, as
// a new section at the end of the file.
void GamepadDefinitions::DeleteGamepad(uint8_t number) {
  if (!AnswerIsYes(ui_, View(kDeleteQuestion))) return;
  ini_.IniDeleteSection(Library(), GamepadName(number).View());
  // The old list has to go first: with three entries, deleting one and only rewriting the others
  // would leave GAMEPAD3 behind.
  ini_.IniDeleteSection(Library(), View(kGamepadListSection));
  for (uint8_t entry = 1; entry <= count_; ++entry) {
    if (entry == number) continue;
    // Later entries move up to leave no gap: deleting 2 of 4 keeps 1, and 3 and 4 become 2 and 3.
    const uint8_t newNumber = entry < number ? entry : uint8_t(entry - 1);
    ini_.IniWriteString(Library(), View(kGamepadListSection), ListKey(newNumber).View(),
                        GamepadName(entry).View());
  }
  // A failed save drops the cached changes, so the form, still matching the old library, is not
  // rebuilt.
  if (ini_.IniSave(Library()) != IniEngine::kSaved) {
    TellSaveFailed(ui_, Library());
    return;
  }
  if (configurationForm_ == nullptr) return;
  const FileCheck check = BuildGamepadConfiguration(*configurationForm_);
  if (check.problem != IniProblem::kNone) TellLoadProblem(ui_, check.base, check.problem);
}
