// zorpc's script parser over an arbitrary script, with an LCD on COM1, the gamepad adapter on
// COM2 and the switch box on COM3: a script is read or refused with the line that is wrong.
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "tools/script.h"
#include "tools/serial_bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zorpc::LineBindings bindings = {zorpc::BoundTo(zorpc::LineDevice::kFeLcd),
                                               zorpc::BoundTo(zorpc::LineDevice::kGamepad),
                                               zorpc::BoundTo(zorpc::LineDevice::kSwitchBox),
                                               {}};
  const zorpc::ParsedScript parsed =
      zorpc::ParseScriptText(std::string_view(reinterpret_cast<const char*>(data), size), bindings);
  if (parsed.fault && parsed.fault->line < 1) {
    fuzz::Fail("an error without its line: " + parsed.fault->what);
  }
  return 0;
}
