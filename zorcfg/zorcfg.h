// ZORCFG, the configuration program: the main menu over the LCD and gamepad screens, and the
// final write of zor.ini.
#pragma once

#include <cstdint>  // fixed widths

#include "common/serial.h"        // UartDriver
#include "zorcfg/gamepad_defs.h"  // GamepadDefinitions
#include "zorcfg/ini.h"           // IniEngine
#include "zorcfg/lcd_config.h"    // LcdConfiguration
#include "zorcfg/lcd_defs.h"      // LcdDefinitions
#include "zorcfg/ui.h"            // TextUi

// One run of the program. The INI engine's exit save is in the clean-up chain from the moment
// the run is built.
class Zorcfg {
 public:
  // The stack and heap of its DOS build, which share the 64 KiB data segment with the instance
  // and the constant data. The heap holds the two configuration forms, the gamepad line's ring
  // and the saved screens of the open windows (4 KB each, two at most); the INI cache lives in
  // DOS memory outside the segment.
  static constexpr uint16_t kStackBytes = 8192;
  static constexpr uint16_t kHeapBytes = 16384;

  Zorcfg();
  Zorcfg(const Zorcfg&) = delete;
  Zorcfg& operator=(const Zorcfg&) = delete;

  void Main();

 private:
  bool AllocateForms();
  void FreeForms();
  void BuildForms();
  void RunMainMenu();
  void DrawMainScreen();
  void RunChoice(uint8_t choice);
  void TellLoadProblem(const FileCheck& check);
  void WriteConfiguration();
  bool ReadChosenGamepad();
  void WriteGamepadConfiguration();

  IniEngine ini_;
  TextUi ui_;
  UartDriver uart_;
  LcdDefinitions lcdDefinitions_;
  LcdConfiguration lcdConfiguration_;
  GamepadDefinitions gamepadDefinitions_;
  // The two configuration forms, on the heap for the whole run.
  LcdConfigurationForm* lcdForm_ = nullptr;
  GamepadConfigurationForm* gamepadForm_ = nullptr;
  FileCheck startChecks_[2] = {};  // what the forms were built from at the start
};
