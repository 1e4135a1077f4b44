// ZORCFG's readers of its two libraries, ZORLCD.INI and ZORGP.INI (the input's two parts,
// separated by a NUL byte): the lists and every listed definition.
#include "common/config_records.h"
#include "common/serial.h"
#include "fuzz/harness.h"
#include "zorcfg/gamepad_defs.h"
#include "zorcfg/ini.h"
#include "zorcfg/lcd_defs.h"
#include "zorcfg/ui.h"

namespace {

struct Host {
  IniEngine ini;
  TextUi ui;
  UartDriver uart;
  LcdDefinitions lcds{ini, ui};
  GamepadDefinitions gamepads{ini, ui, uart};
  void Main() {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = fuzz::Program<Host>();
  const auto [lcdLibrary, gamepadLibrary] = fuzz::Parts<2>(data, size);
  host.ini.IniDropCache();
  fuzz::Put("ZORLCD.INI", lcdLibrary);
  fuzz::Put("ZORGP.INI", gamepadLibrary);
  host.lcds.LoadLcdList();
  if (host.lcds.LcdCount() > kMaxDefinitions) fuzz::Fail("more than 20 LCD definitions");
  for (uint8_t number = 1; number <= host.lcds.LcdCount(); ++number) {
    host.lcds.ResetLcdDefinitionForm();
    host.lcds.ReadLcdDefinition(host.lcds.LcdName(number).View());
  }
  host.gamepads.LoadGamepadList();
  if (host.gamepads.GamepadCount() > kMaxDefinitions) fuzz::Fail("more than 20 gamepads");
  for (uint8_t number = 1; number <= host.gamepads.GamepadCount(); ++number) {
    host.gamepads.ReadGamepadDefinition(host.gamepads.GamepadName(number).View());
  }
  host.ini.IniDropCache();  // nothing is saved: the libraries stay as they were put
  return 0;
}
