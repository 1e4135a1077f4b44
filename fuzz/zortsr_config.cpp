// ZORTSR's configuration loader over an arbitrary zor.ini.
#include "fuzz/harness.h"
#include "zortsr/config.h"

namespace {

struct Host {
  GamepadDecoder gamepad;
  ResidentConfig config;
  void Main() {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = fuzz::Program<Host>();
  host.gamepad = GamepadDecoder{};
  host.config = ResidentConfig{};
  fuzz::Put("ZOR.INI", fuzz::InputText(data, size));
  host.config.LoadConfiguration(host.gamepad);
  // Port 1 is programmed only with settings that can program it.
  if (host.config.LcdConfigured && !host.config.lcd.SerialSettingsUsable()) {
    fuzz::Fail("an LCD without usable serial settings is configured");
  }
  for (LineMode mode : host.config.lcd.LineModes) {
    if (uint8_t(mode) >= kLineModeCount) fuzz::Fail("a line mode out of range");
  }
  return 0;
}
