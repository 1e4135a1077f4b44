// zorpc's script parser over an arbitrary script, with an LCD on COM1, the gamepad adapter on
// COM2 and the switch box on COM3: a script is read or refused with the line that is wrong.
#include <sstream>
#include <string>

#include "fuzz/harness.h"
#include "tools/script.h"
#include "tools/serial_bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zorpc::LineBindings bindings = {zorpc::BoundTo(zorpc::LineDevice::kFeLcd),
                                               zorpc::BoundTo(zorpc::LineDevice::kGamepad),
                                               zorpc::BoundTo(zorpc::LineDevice::kSwitchBox),
                                               {}};
  std::istringstream script(fuzz::Text(data, size));
  try {
    zorpc::ParseScript(script, bindings);
  } catch (const zorpc::ScriptError& error) {
    if (error.line < 1) fuzz::Fail(std::string("an error without its line: ") + error.what());
  }
  return 0;
}
