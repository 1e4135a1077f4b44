// The background task: a display phase and an input phase in turn, while the player screen shows.
#pragma once

#include <cstdint>  // fixed widths

#include "common/gamepad.h"        // GamepadDecoder
#include "common/gamepad_line.h"   // kGamepadPort
#include "common/serial.h"         // UartDriver
#include "zortsr/config.h"         // ResidentConfig
#include "zortsr/renderers.h"      // LineRenderers
#include "zortsr/screen_reader.h"  // PlayerScreen

// The values of DisplayMode.
constexpr uint8_t kNormalView = 0;
constexpr uint8_t kMixerView = 1;
constexpr uint8_t kDescriptionPanel = 2;
constexpr uint8_t kLyricsPanel = 3;

// The input handlers of the views and the panel drawing, which the task calls by DisplayMode.
class ViewHandlers {
 public:
  virtual void MapNormalInput() = 0;  // normal view
  virtual void MixerInput() = 0;      // mixer view
  virtual void DrawPanel() = 0;       // description and lyrics panels, display phase
  virtual void PanelInput() = 0;      // description and lyrics panels, input phase

 protected:
  ~ViewHandlers() = default;
};

class BackgroundTask {
 public:
  BackgroundTask(const ResidentConfig& config, UartDriver& uart, GamepadDecoder& gamepad,
                 PlayerScreen& screen, LineRenderers& renderers)
      : config_(config), uart_(uart), gamepad_(gamepad), screen_(screen), renderers_(renderers) {}

  void SetViewHandlers(ViewHandlers* handlers) { handlers_ = handlers; }

  // One run: the framework calls it at most once per timer tick.
  void RunBackgroundTask();

  uint8_t TaskBusy = 0;
  uint8_t PhaseCounter = 0;
  uint8_t DisplayMode = kNormalView;
  uint8_t KeyCaptureActive = 0;  // the keyboard hook captures keystrokes only while it is 1
  uint16_t CapturedKey = 0;      // written by the keyboard hook, cleared after each input phase
  uint16_t PendingKey = 0;       // a keystroke for the front end, pushed once the player has gone

 private:
  void DisplayPhase();
  void InputPhase();
  void DrainGamepad();
  void PlayerScreenGone();

  const ResidentConfig& config_;
  UartDriver& uart_;
  GamepadDecoder& gamepad_;
  PlayerScreen& screen_;
  LineRenderers& renderers_;
  ViewHandlers* handlers_ = nullptr;
};
