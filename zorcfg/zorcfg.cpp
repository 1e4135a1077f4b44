// ZORCFG's shell: memory check, the two configuration forms, the main menu and the write of
// zor.ini that ends every run.
#include "zorcfg/zorcfg.h"

#include "common/bounded_string.h"  // View
#include "common/config_records.h"  // file, section and key names
#include "pc/pc.h"                  // heap blocks, standard output, text attribute

namespace {

constexpr char kMarker[] = "NILL";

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

constexpr uint16_t kFormBytes = sizeof(SettingsForm);
static_assert(2 * sizeof(SettingsForm) <= UINT16_MAX, "both forms fit one heap block");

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
  lcdConfiguration_.BuildLcdConfiguration(*lcdForm_);
  gamepadDefinitions_.BuildGamepadConfiguration(*gamepadForm_);
  RunMainMenu();
  WriteConfiguration();
  ui_.PopScreen();  // the menu gave the DOS screen back already: nothing is left to pop
  ui_.SetBlink(1);
  FreeForms();
}

// Both forms must fit into one free block before either is taken.
bool Zorcfg::AllocateForms() {
  if (PcLargestFreeBlock() < uint32_t(2) * kFormBytes) return false;
  lcdForm_ = static_cast<SettingsForm*>(PcAllocate(kFormBytes));
  gamepadForm_ = static_cast<SettingsForm*>(PcAllocate(kFormBytes));
  return true;
}

void Zorcfg::FreeForms() {
  PcRelease(gamepadForm_, kFormBytes);
  PcRelease(lcdForm_, kFormBytes);
  gamepadForm_ = nullptr;
  lcdForm_ = nullptr;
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

void Zorcfg::RunChoice(uint8_t choice) {
  switch (choice) {
    case kLcdConfigurationItem:
      EditSettingsForm(ui_, *lcdForm_, kLcdConfigurationFields);
      break;
    case kLcdDefinitionsItem:
      lcdDefinitions_.LcdDefinitionsMenu(lcdConfiguration_, *lcdForm_);
      break;
    case kGamepadConfigurationItem:
      EditSettingsForm(ui_, *gamepadForm_, kGamepadFormFields);
      break;
    case kGamepadDefinitionsItem:
      gamepadDefinitions_.GamepadDefinitionsMenu();
      break;
  }
}

void Zorcfg::SaveActiveConfig() {
  ini_.IniWriteString(ActiveConfig(), View(kMarker), View(kMarker), View(kMarker));
}

// Done at the end of every run, whatever was changed: the chosen definitions are copied from
// the libraries as they stand now. The exit save of the engine writes zor.ini once more.
void Zorcfg::WriteConfiguration() {
  ini_.IniDropCache();
  lcdConfiguration_.ApplyLcdConfiguration(*lcdForm_);
  WriteGamepadConfiguration();
  SaveActiveConfig();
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
  SaveActiveConfig();
  gamepadDefinitions_.ReadGamepadDefinition(name);  // loads ZORGP.INI into the cache
  ini_.IniDropCache();
  gamepadDefinitions_.WriteGamepadDefinition(ActiveConfig(), section);
}
