// The gamepad packet decoder fed arbitrary serial bytes: each chunk of the input (its first
// byte says how long, up to 63) is received, then decoded, as the input phase does it.
#include <fuzzer/FuzzedDataProvider.h>

#include "common/gamepad.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  GamepadDecoder decoder;
  for (uint16_t& mask : decoder.state.ButtonMasks) mask = input.ConsumeIntegral<uint16_t>();
  for (uint8_t& value : decoder.state.AxisValues) value = input.ConsumeIntegral<uint8_t>();
  while (input.remaining_bytes() > 0) {
    uint8_t chunk[63];
    const size_t length = input.ConsumeData(chunk, input.ConsumeIntegralInRange<size_t>(0, 63));
    for (size_t i = 0; i < length; ++i) decoder.AppendGamepadByte(chunk[i]);
    decoder.DecodeGamepad();
    uint8_t states = 0;  // every Active and Held together: a bit beyond the lowest is wrong
    for (const GamepadInputState& s : decoder.state.GamepadState) states |= s.Active | s.Held;
    if (states > 1) fuzz::Fail("an input state beyond 0 and 1");
    if (decoder.state.reserved != 0) fuzz::Fail("the reserved byte changed");
    if (decoder.state.NewPacket > 1) fuzz::Fail("NewPacket beyond 1");
  }
  return 0;
}
