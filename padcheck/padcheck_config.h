// PADCHECK's reader of zor.ini: the gamepad settings of the section "GAMEPAD", with its defaults.
#pragma once

#include "common/gamepad.h"  // GamepadDecoderState
#include "pc/pc.h"           // TextView

// Sets the tester's defaults, then takes the values that the section "GAMEPAD" of zor.ini in the
// current directory gives, found as every reader of zor.ini finds its sections. A missing file,
// section or key keeps the default; so does a value that is not a decimal number.
void ReadGamepadSettings(GamepadDecoderState& gamepad);

// The tester's defaults alone: axes at rest 128, left and up 0, right and down 255, every button
// mask FFFFh.
void SetTesterDefaults(GamepadDecoderState& gamepad);

// Applies one trimmed line of the section "GAMEPAD" by the tester's rule: a gamepad key with an
// optional sign and decimal digits of a magnitude up to 65535; "NAME=" and other lines change
// nothing.
void ReadTesterSettingLine(TextView line, GamepadDecoderState& gamepad);
