// ZORCFG's shell: memory check, the two configuration forms, the main menu and the write of
// zor.ini that ends every run.
#include "zorcfg/zorcfg.h"

#include <cstring>  // memset

#include "common/bounded_string.h"  // View
#include "common/config_records.h"  // file, section and key names
#include "common/text.h"            // SameIgnoringCase
#include "pc/pc.h"                  // heap blocks, standard output, text attribute
#include "zorcfg/dialogs.h"         // TellLoadProblem, TellSaveFailed

namespace {

constexpr uint8_t kScreenAttribute = 0x97;  // light grey on light blue, blinking off
constexpr uint8_t kTitleAttribute = 0xF0;   // black on white, blinking off
constexpr char kTitle[] =
    "                       Configuration for ZOR/ZORTSR V3.00                       ";
static_assert(sizeof(kTitle) - 1 == 80, "the title fills the top row");

// The main menu: black on white, the selection white on dark grey.
constexpr uint8_t kMenuForeground = 0;
constexpr uint8_t kMenuBackground = 15;
constexpr uint8_t kMenuSelectedForeground = 15;
constexpr uint8_t kMenuSelectedBackground = 8;

enum MainChoice : uint8_t {
  kLcdConfigurationItem = 1,
  kLcdDefinitionsItem,
  kGamepadConfigurationItem,
  kGamepadDefinitionsItem,
  kQuitItem,
};
constexpr uint8_t kMainItemCount = 5;
constexpr MenuItem kMainItems[kMainItemCount] = {
    ConstantText<MenuItem::kCapacity>("LCD Configuration      "),
    ConstantText<MenuItem::kCapacity>("Add/Edit LCD Defs      "),
    ConstantText<MenuItem::kCapacity>("Gamepad Configuration  "),
    ConstantText<MenuItem::kCapacity>("Add/Remove Gamepad Defs"),
    ConstantText<MenuItem::kCapacity>("Quit                   ")};

constexpr uint16_t kLcdFormBytes = sizeof(LcdConfigurationForm);
constexpr uint16_t kGamepadFormBytes = sizeof(GamepadConfigurationForm);
static_assert(sizeof(LcdConfigurationForm) + sizeof(GamepadConfigurationForm) <= UINT16_MAX,
              "both forms fit one heap block");

TextView ActiveConfig() {
  return View(kActiveConfigBase);
}

}  // namespace

Zorcfg::Zorcfg()
    : lcdDefinitions_(ini_, ui_),
      lcdConfiguration_(ini_, lcdDefinitions_),
      gamepadDefinitions_(ini_, ui_, uart_) {}

void Zorcfg::Main() {
  uart_.UartInitialise();
  if (!AllocateForms()) {
    PcWrite(View("Not enough memory\r\n"));
    return;
  }
  ui_.SetBlink(0);
  ui_.OpenWindow(1, 1, 80, 25);  // keeps the DOS screen; the window is the whole screen
  BuildForms();
  RunMainMenu();
  WriteConfiguration();
  ui_.PopScreen();  // the menu gave the DOS screen back already: nothing is left to pop
  ui_.SetBlink(1);
  FreeForms();
}

// Both forms must fit into one free block before either is taken.
bool Zorcfg::AllocateForms() {
  if (PcLargestFreeBlock() < uint32_t(kLcdFormBytes) + kGamepadFormBytes) return false;
  lcdForm_ = static_cast<LcdConfigurationForm*>(PcAllocate(kLcdFormBytes));
  gamepadForm_ = static_cast<GamepadConfigurationForm*>(PcAllocate(kGamepadFormBytes));
  memset(lcdForm_, 0, kLcdFormBytes);
  memset(gamepadForm_, 0, kGamepadFormBytes);
  return true;
}

void Zorcfg::FreeForms() {
  PcRelease(gamepadForm_, kGamepadFormBytes);
  PcRelease(lcdForm_, kLcdFormBytes);
  gamepadForm_ = nullptr;
  lcdForm_ = nullptr;
}

// What could not be read is told once the main screen stands.
void Zorcfg::BuildForms() {
  startChecks_[0] = lcdConfiguration_.BuildLcdConfiguration(*lcdForm_);
  startChecks_[1] = gamepadDefinitions_.BuildGamepadConfiguration(*gamepadForm_);
}

void Zorcfg::TellLoadProblem(const FileCheck& check) {
  if (check.problem != IniProblem::kNone) ::TellLoadProblem(ui_, check.base, check.problem);
}

void Zorcfg::DrawMainScreen() {
  ui_.SetBlink(0);
  PcSetTextAttribute(kScreenAttribute);
  PcClearScreen();
  ui_.PutTextAt(1, 1, View(kTitle), kTitleAttribute);
}

// Every screen gives back the main screen as it found it, so it is drawn once. The item chosen
// last stays highlighted.
void Zorcfg::RunMainMenu() {
  DrawMainScreen();
  TellLoadProblem(startChecks_[0]);
  const bool toldAlready = startChecks_[0].problem != IniProblem::kNone &&
                           SameIgnoringCase(startChecks_[1].base, startChecks_[0].base);
  if (!toldAlready) TellLoadProblem(startChecks_[1]);
  uint8_t highlighted = kLcdConfigurationItem;
  for (;;) {
    const uint8_t choice = ui_.MenuBox(kMenuForeground, kMenuBackground, kMenuSelectedForeground,
                                       kMenuSelectedBackground, kSingleLineFrame, View(" Menu "),
                                       kMainItems, kMainItemCount, highlighted);
    if (choice == 0 || choice == kQuitItem) break;
    highlighted = choice;
    RunChoice(choice);
  }
  ui_.SetBlink(1);
  ui_.PopScreen();  // the DOS screen is back before zor.ini is written
}

// A deletion of an LCD definition builds the LCD configuration form again, so that it offers the
// library as it now stands (and the choices stored in zor.ini).
void Zorcfg::RunChoice(uint8_t choice) {
  switch (choice) {
    case kLcdConfigurationItem:
      EditSettingsForm(ui_, lcdForm_->fields, kLcdConfigurationFields);
      break;
    case kLcdDefinitionsItem:
      if (lcdDefinitions_.LcdDefinitionsMenu()) {
        TellLoadProblem(lcdConfiguration_.BuildLcdConfiguration(*lcdForm_));
      }
      break;
    case kGamepadConfigurationItem:
      EditSettingsForm(ui_, &gamepadForm_->field, kGamepadFormFields);
      break;
    case kGamepadDefinitionsItem:
      gamepadDefinitions_.GamepadDefinitionsMenu();
      break;
  }
}

// Done at the end of every run, whatever was changed: the chosen definitions are copied from
// the libraries as they stand now, and all of zor.ini's changes go into one cache that is saved
// twice (so that ZOR.BAK ends equal to ZOR.INI); the exit save of the engine writes it once more.
// A form built from a file that could not be read, or a definition that cannot be read now,
// writes nothing; when zor.ini itself cannot be read or saved, it stays as it is.
void Zorcfg::WriteConfiguration() {
  ini_.IniDropCache();
  bool lcd = lcdForm_->usable != 0;
  if (lcd) {
    const IniProblem problem = lcdConfiguration_.ReadChosenDefinition(*lcdForm_);
    TellLoadProblem(FileCheck{problem, View(kLcdLibraryBase)});
    lcd = problem == IniProblem::kNone;
  }
  const bool gamepad = gamepadForm_->usable != 0 && ReadChosenGamepad();
  ini_.IniDropCache();
  if (!lcd && !gamepad) return;
  const IniProblem problem = ini_.IniCheck(ActiveConfig());
  if (problem != IniProblem::kNone) {
    TellLoadProblem(FileCheck{problem, ActiveConfig()});
    ini_.IniDropCache();
    return;
  }
  if (lcd) lcdConfiguration_.ApplyLcdConfiguration(*lcdForm_);
  if (gamepad) WriteGamepadConfiguration();
  if (ini_.IniSave(ActiveConfig()) != IniEngine::kSaved ||
      ini_.IniSave(ActiveConfig()) != IniEngine::kSaved) {
    TellSaveFailed(ui_, ActiveConfig());
  }
}

// The chosen gamepad's definition into the working definition; false when the library cannot
// be read.
bool Zorcfg::ReadChosenGamepad() {
  const TextView name = GamepadDefinitions::ChosenGamepadName(*gamepadForm_);
  if (name.length == 0) return true;
  const IniProblem problem = gamepadDefinitions_.ReadGamepadDefinition(name);
  TellLoadProblem(FileCheck{problem, View(kGamepadLibraryBase)});
  return problem == IniProblem::kNone;
}

void Zorcfg::WriteGamepadConfiguration() {
  const TextView section = View(kGamepadSection);
  const TextView name = GamepadDefinitions::ChosenGamepadName(*gamepadForm_);
  if (name.length == 0) {
    ini_.IniWriteString(ActiveConfig(), section, View(kNameKey), View(kNoDeviceName));
    gamepadDefinitions_.EraseGamepadKeys(ActiveConfig(), section);
    return;
  }
  ini_.IniWriteString(ActiveConfig(), section, View(kNameKey), name);
  gamepadDefinitions_.WriteGamepadKeys(ActiveConfig(), section);
}
