// ZORTSR, the resident control program: its modules, and its start-up, which ends resident.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "common/gamepad.h"         // GamepadDecoder
#include "common/lcd.h"             // LcdCommands
#include "common/serial.h"          // UartDriver
#include "zortsr/config.h"          // ResidentConfig
#include "zortsr/control.h"         // ControlInterrupt
#include "zortsr/keypad.h"          // KeypadCapture
#include "zortsr/panels.h"          // Panels
#include "zortsr/renderers.h"       // LineRenderers
#include "zortsr/resident.h"        // ResidentFramework
#include "zortsr/screen_reader.h"   // PlayerScreen
#include "zortsr/task.h"            // BackgroundTask
#include "zortsr/views.h"           // ViewInputs

// The version the banner shows and the identification query answers with.
inline constexpr const char* kZortsrVersion = "3.00";

// ZORTSR's modules, wired to each other once, here: the program runs them so, and the test
// benches take the same wiring.
struct ZortsrModules {
  ZortsrModules() { task.SetViewHandlers(&views); }
  ZortsrModules(const ZortsrModules&) = delete;  // the modules hold references to each other
  ZortsrModules& operator=(const ZortsrModules&) = delete;

  // Opens and prepares what the configuration names: the LCD on port 1 (set up, activated,
  // cleared, cursor hidden, glyphs defined) and the gamepad adapter on port 2 (its line and its
  // start command); then empties the gamepad state.
  void StartDevices();

  UartDriver uart;
  ResidentFramework framework;
  GamepadDecoder gamepad;
  ResidentConfig config;
  PlayerScreen screen{gamepad};
  LcdCommands lcd{uart, config.lcd};
  LineRenderers renderers{config, screen, lcd};
  BackgroundTask task{config, uart, gamepad, screen, renderers};
  Panels panels{config, task, screen, gamepad, lcd};
  ViewInputs views{task, screen, gamepad, panels};
  KeypadCapture keypad{task};
  ControlInterrupt control{config, lcd, uart, gamepad, screen};

 private:
  void StartLcd();
};

class Zortsr : public ZortsrModules {
 public:
  // The program is built with this stack, and a heap that holds the two ports' receive and
  // transmit rings.
  static constexpr uint16_t kStackBytes = 14120;
  static constexpr uint16_t kHeapBytes = 1024;

  // The start-up: banner, options, the identity check, the hooks, the configuration, the devices,
  // then resident. Ends early only for "/?" and when a copy is already resident.
  void Main();

  uint8_t KeypadEnabled = 1;  // 0 after "/NOKB": the keyboard hook is not installed

 private:
  // Reads the options; false when "/?" asked for the help text (printed then).
  bool ReadOptions();
  void InstallHooks();
  static void RunTask(void* self);
  // The clean-up link of an end before residency: the hooked vectors go back.
  static void UnhookOnAbnormalEnd(void* self);

  CleanupLink previousCleanup_{nullptr, nullptr};
  uint8_t hooked_ = 0;  // the keyboard hook and the control interrupt are installed
};
