// The gamepad worked from a terminal: each key press toggles a control, and the panel keeps
// what is held so it can show it.
#pragma once

#include "devices/gamepad_adapter.h"
#include "tools/script.h"
#include "tools/terminal_screen.h"

namespace zorpc {

// A control that is on goes off, one that is off goes on; a stick direction replaces the other.
void TogglePadControl(PanelView& panel, dev::GamepadAdapter& pad, const PadControl& control);

// Every button up and the stick in the centre.
void ReleasePadControls(PanelView& panel, dev::GamepadAdapter& pad);

}  // namespace zorpc
