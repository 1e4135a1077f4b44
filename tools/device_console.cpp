// The device server's terminal loop: keys, serving, drawing.
#include "tools/device_console.h"

#include <chrono>
#include <string>
#include <vector>

#include "tools/device_script.h"
#include "tools/pad_toggles.h"
#include "tools/terminal_keys.h"
#include "tools/terminal_screen.h"

namespace zordev {

namespace {

// The screen is redrawn at most about 33 times a second, while serving goes on in 5 ms slices
// between the draws.
constexpr auto kDrawInterval = std::chrono::milliseconds(30);
constexpr sim::Nanos kServeSlice = 5 * sim::kMillisecond;

const char* const kKeysHelp[] = {
    "Alt+1..Alt+0 buttons  Alt+i/j/k/l stick  Alt+r release all  Alt+x leave",
};

// The front port of each kind is taken, so a second LCD or adapter is served but not shown. A kind
// that no line serves leaves its part of the panel at its default.
zorpc::PanelView PanelOf(const DeviceServer& server) {
  zorpc::PanelView panel;
  const zorpc::LineBindings& bindings = server.Devices().Bindings();
  const std::vector<int> lcds = zorpc::LcdPorts(bindings);
  if (!lcds.empty()) {
    panel.lcdPort = lcds.front();
    panel.lcd = server.Devices().Lcd(panel.lcdPort);
  }
  const std::vector<int> pads = zorpc::GamepadPorts(bindings);
  if (!pads.empty()) {
    panel.padPort = pads.front();
    panel.pad = server.Devices().Gamepad(panel.padPort);
  }
  return panel;
}

std::vector<std::string> Notes(const DeviceServer& server) {
  std::vector<std::string> notes;
  for (int port : server.ServedPorts()) notes.push_back(server.Describe(port));
  notes.insert(notes.end(), std::begin(kKeysHelp), std::end(kKeysHelp));
  return notes;
}

// Only the gamepad keys and Alt+x mean anything here; keystrokes have no PC to go to.
bool Apply(const zorpc::TerminalAction& action, const DeviceServer& server,
           zorpc::PanelView& panel) {
  // Null when no line serves a gamepad adapter; the pad keys then do nothing.
  dev::GamepadAdapter* pad =
      panel.pad != nullptr ? server.Devices().Gamepad(panel.padPort) : nullptr;
  switch (action.kind) {
    case zorpc::TerminalAction::kPadToggle:
      if (pad != nullptr) zorpc::TogglePadControl(panel, *pad, action.control);
      return true;
    case zorpc::TerminalAction::kPadReleaseAll:
      if (pad != nullptr) zorpc::ReleasePadControls(panel, *pad);
      return true;
    case zorpc::TerminalAction::kQuit:
      // False ends the loop in RunOnTerminal; ignored keys return true so that serving goes on.
      return false;
    default:
      return true;
  }
}

}  // namespace

void RunOnTerminal(DeviceServer& server, const volatile bool& stop) {
  zorpc::TerminalScreen screen;
  zorpc::PanelView panel = PanelOf(server);
  // Dated one interval back so that the first pass draws at once.
  auto lastDraw = std::chrono::steady_clock::now() - kDrawInterval;
  // Both `stop` and the keys are looked at once per pass, so either waits for about one serve
  // slice.
  while (!stop) {
    for (const zorpc::TerminalKey& key : screen.ReadKeys()) {
      if (!Apply(zorpc::ActionFor(key), server, panel)) return;
    }
    ServeFor(server, kServeSlice);
    if (std::chrono::steady_clock::now() - lastDraw >= kDrawInterval) {
      // The notes are built anew for each draw, so each line's description is current.
      screen.DrawDevices(panel, Notes(server));
      lastDraw = std::chrono::steady_clock::now();
    }
  }
}

}  // namespace zordev
