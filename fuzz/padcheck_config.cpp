// PADCHECK's reader of the section "GAMEPAD" over an arbitrary zor.ini.
#include "padcheck/padcheck_config.h"

#include "fuzz/harness.h"

namespace {

struct Host {
  GamepadDecoderState gamepad;
  void Main() {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = fuzz::Program<Host>();
  host.gamepad = GamepadDecoderState{};
  fuzz::Put("ZOR.INI", fuzz::InputText(data, size));
  ReadGamepadSettings(host.gamepad);
  // The reader touches only the definition: the decoder's own state stays as it was.
  const GamepadDecoderState empty{};
  if (memcmp(host.gamepad.GamepadState, empty.GamepadState, sizeof empty.GamepadState) != 0 ||
      host.gamepad.GamepadRxBuffer.length != 0 || host.gamepad.NewPacket != 0) {
    fuzz::Fail("the reader changed the decoder's state");
  }
  return 0;
}
