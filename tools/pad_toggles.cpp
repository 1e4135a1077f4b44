// Toggling the gamepad's controls from the terminal's keys.
#include "tools/pad_toggles.h"

namespace zorpc {

// Turns key presses into held gamepad controls: the panel's state decides what is sent to the
// adapter, so the two have to change together.
void TogglePadControl(PanelView& panel, dev::GamepadAdapter& pad, const PadControl& control) {
  switch (control.kind) {
    case PadControl::kButton: {
      bool& pressed = panel.pressed[size_t(control.button)];
      pressed = !pressed;
      pressed ? pad.Press(control.button) : pad.Release(control.button);
      return;
    }
    case PadControl::kStickX:
      panel.x = panel.x == control.x ? dev::StickX::kCentre : control.x;
      pad.MoveStick(panel.x);
      return;
    case PadControl::kStickY:
      panel.y = panel.y == control.y ? dev::StickY::kCentre : control.y;
      pad.MoveStick(panel.y);
      return;
  }
}

void ReleasePadControls(PanelView& panel, dev::GamepadAdapter& pad) {
  // Each button gets a release, held or not, so the adapter matches the panel afterwards even if
  // the two had differed.
  for (size_t i = 0; i < dev::kPadButtonCount; ++i) {
    panel.pressed[i] = false;
    pad.Release(dev::PadButton(i));
  }
  panel.x = dev::StickX::kCentre;
  panel.y = dev::StickY::kCentre;
  pad.MoveStick(panel.x);
  pad.MoveStick(panel.y);
}

}  // namespace zorpc
