// PADCHECK's reader of zor.ini: the gamepad settings of the section "GAMEPAD", with its defaults.
#pragma once

#include "common/gamepad.h"  // GamepadDecoderState

// Sets the tester's defaults (axes at rest 128, left and up 0, right and down 255, every button
// mask FFFFh), then takes the values that the section "GAMEPAD" of zor.ini in the current
// directory gives. A missing file, section or key keeps the default; so does a value that is not
// a decimal number.
void ReadGamepadSettings(GamepadDecoderState& gamepad);
