// The front-end double as a program at the prompt: it lists the gamepad presses it reads through
// the control interrupt and the keystrokes left for it, until Esc.
#pragma once

#include "devices/front_end.h"

namespace zorpc {

class KeystrokeLister : public dev::FrontEndDouble {
 public:
  void Main();

 private:
  void ShowNewPresses();
  void ShowKey(uint16_t key);
};

}  // namespace zorpc
