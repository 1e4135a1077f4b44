// Quillet's reader of the section "LCD" over an arbitrary zor.ini.
#include "fuzz/harness.h"
#include "quillet/quillet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quillet& quillet = fuzz::Program<Quillet>();
  quillet.lcd = LcdSettings{};
  quillet.LcdConfigured = 0;
  fuzz::Put("ZOR.INI", fuzz::InputText(data, size));
  quillet.ReadLcdConfiguration();
  // The direct path programs port 1 only with settings that can program it.
  if (quillet.LcdConfigured && !quillet.lcd.SerialSettingsUsable()) {
    fuzz::Fail("an LCD without usable serial settings is configured");
  }
  return 0;
}
