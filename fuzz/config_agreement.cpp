// One reading of zor.ini for every program: ZORCFG runs whole over a zor.ini and its two
// libraries, driven by a few keys, and writes zor.ini as it ends; then ZORTSR's loader,
// Quillet's reader and PADCHECK's reader read the file it wrote, and each must find what the
// INI engine of ZORCFG finds in it: the same devices named, the same values for every key.
// The input's parts, separated by NUL bytes: zor.ini, ZORLCD.INI, ZORGP.INI, the keys (each
// byte one of Enter, Esc, Up, Down, PgUp and PgDn).
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "common/config_records.h"
#include "common/lcd_settings.h"
#include "common/text.h"
#include "devices/gamepad_adapter.h"
#include "fuzz/harness.h"
#include "padcheck/padcheck_config.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/uart.h"
#include "quillet/quillet.h"
#include "zorcfg/ini.h"
#include "zorcfg/zorcfg.h"
#include "zortsr/config.h"

namespace {

constexpr uint16_t kKeys[] = {0x1C0D, 0x011B, 0x4800, 0x5000, 0x4900, 0x5100};
constexpr size_t kKeyLimit = 32;
constexpr int kClosingEscapes = 16;  // enough to leave the screens and the main menu

// The readers, and the engine that tells what the file says, in one program run.
struct Readers {
  IniEngine ini;
  GamepadDecoder gamepad;
  ResidentConfig config;
  Quillet quillet;
  GamepadDecoderState tester{};
  void Main() {}
};

// The engine's value of `key` in `section`; false when the file has none. A value that differs
// from the first default is the file's; only one equal to it needs a second read to tell.
bool EngineValue(IniEngine& ini, const char* section, const char* key, std::string& value) {
  const IniText first = ini.IniReadString(View("ZOR"), View(section), View(key), View("\x01"));
  if (first.Equals(View("\x01")) &&
      ini.IniReadString(View("ZOR"), View(section), View(key), View("\x02")).Equals(View("\x02"))) {
    return false;
  }
  value.assign(first.cells, first.length);
  return true;
}

// The key line that a reader gets for the engine's value: key, "=", value, its end trimmed.
template <class Apply>
void ApplyEngineLine(IniEngine& ini, const char* section, const char* key, Apply apply) {
  std::string value;
  if (!EngineValue(ini, section, key, value)) return;
  const std::string line = std::string(key) + "=" + value;
  apply(TrimText(sim::ViewOf(line)));
}

std::string Bytes(TextView text) {
  return std::string(text.chars, text.length);
}

bool SameLcd(const LcdSettings& a, const LcdSettings& b, bool lineModes) {
  return a.BaudRate == b.BaudRate && a.DataBits == b.DataBits && a.ParityCode == b.ParityCode &&
         a.StopBits == b.StopBits && a.LcdWidth == b.LcdWidth && a.LcdHeight == b.LcdHeight &&
         a.FirstColumn == b.FirstColumn && a.FirstRow == b.FirstRow &&
         Bytes(a.ClearCommand.View()) == Bytes(b.ClearCommand.View()) &&
         Bytes(a.HideCursorCommand.View()) == Bytes(b.HideCursorCommand.View()) &&
         Bytes(a.GotoCommand.View()) == Bytes(b.GotoCommand.View()) &&
         a.GotoOffset == b.GotoOffset &&
         Bytes(a.CustomCharCommand.View()) == Bytes(b.CustomCharCommand.View()) &&
         a.FirstCustomChar == b.FirstCustomChar &&
         (!lineModes || memcmp(a.LineModes, b.LineModes, sizeof a.LineModes) == 0);
}

bool SameDefinition(const GamepadDecoderState& a, const GamepadDecoderState& b) {
  return memcmp(a.ButtonMasks, b.ButtonMasks, sizeof a.ButtonMasks) == 0 &&
         memcmp(a.AxisValues, b.AxisValues, sizeof a.AxisValues) == 0;
}

// ZORCFG over the files, with the keys; false when it did not end within the stall limit (a
// screen that the keys left open waits for more). A whole run takes milliseconds of virtual time.
bool RunZorcfg(sim::Machine& pc, const std::array<std::string_view, 4>& parts) {
  pc.Dos().Files().Put("ZOR.INI", parts[0]);
  pc.Dos().Files().Put("ZORLCD.INI", parts[1]);
  pc.Dos().Files().Put("ZORGP.INI", parts[2]);
  for (size_t i = 0; i < parts[3].size() && i < kKeyLimit; ++i) {
    pc.Keyboard().Type(kKeys[uint8_t(parts[3][i]) % (sizeof kKeys / sizeof kKeys[0])]);
  }
  for (int i = 0; i < kClosingEscapes; ++i) pc.Keyboard().Type(kKeys[1]);
  try {
    pc.Run<Zorcfg>("");
  } catch (const sim::SimError&) {
    return false;
  }
  return true;
}

void CheckReaders(Readers& r) {
  // What the engine finds, as each reader's own line rules take it.
  LcdSettings lcd{};
  uint8_t lcdNamed = 0;
  const auto lcdLine = [&](TextView line) { ReadLcdSettingLine(line, lcd, lcdNamed); };
  ApplyEngineLine(r.ini, kLcdSection, kNameKey, lcdLine);
  for (const char* key : kLcdKeys) ApplyEngineLine(r.ini, kLcdSection, key, lcdLine);
  for (LineMode& mode : lcd.LineModes) mode = LineMode::kBlank;
  for (const char* key : kLineKeys) {
    ApplyEngineLine(r.ini, kLineModeSection, key,
                    [&](TextView line) { ReadLineModeLine(line, lcd); });
  }
  GamepadDecoderState pad{};
  uint8_t padNamed = 0;
  ApplyEngineLine(r.ini, kGamepadSection, kNameKey,
                  [&](TextView line) { ReadGamepadSettingLine(line, pad, padNamed); });
  GamepadDecoderState tester{};
  SetTesterDefaults(tester);
  for (const char* key : kGamepadKeys) {
    ApplyEngineLine(r.ini, kGamepadSection, key, [&](TextView line) {
      ReadGamepadSettingLine(line, pad, padNamed);
      ReadTesterSettingLine(line, tester);
    });
  }
  r.ini.IniDropCache();
  const uint8_t lcdConfigured = lcdNamed && lcd.SerialSettingsUsable() ? 1 : 0;

  // What the readers find in the file.
  r.config.LoadConfiguration(r.gamepad);
  r.quillet.ReadLcdConfiguration();
  ReadGamepadSettings(r.tester);
  if (r.config.LcdConfigured != lcdConfigured) fuzz::Fail("ZORTSR and ZORCFG differ on the LCD");
  if (!SameLcd(r.config.lcd, lcd, true)) fuzz::Fail("ZORTSR's LCD settings differ from ZORCFG's");
  if (r.quillet.LcdConfigured != lcdConfigured) fuzz::Fail("Quillet and ZORCFG differ on the LCD");
  if (!SameLcd(r.quillet.lcd, lcd, false)) fuzz::Fail("Quillet's LCD settings differ");
  if (r.config.GamepadConfigured != padNamed) fuzz::Fail("ZORTSR and ZORCFG differ on the gamepad");
  if (!SameDefinition(r.gamepad.state, pad)) fuzz::Fail("ZORTSR's gamepad values differ");
  if (!SameDefinition(r.tester, tester)) fuzz::Fail("PADCHECK's gamepad values differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The machine and the adapter are built once; every input starts from power-on. Each input
  // puts the machine back to it as it ends, so that what the input allocated is freed within it:
  // libFuzzer runs an input again to look for leaks whenever it ends with more allocations
  // than releases.
  static sim::Machine* pc =
      new sim::Machine(sim::MachineOptions{.driveCInMemory = true, .stallLimit = 3 * sim::kSecond});
  static dev::GamepadAdapter* adapter = new dev::GamepadAdapter(pc->Uart(2));
  (void)adapter;
  if (RunZorcfg(*pc, fuzz::Parts<4>(data, size))) {
    Readers& readers = pc->Begin<Readers>("");
    CheckReaders(readers);
    pc->End();
  }
  pc->Reset();
  pc->Dos().Files().RemoveAll();
  return 0;
}
