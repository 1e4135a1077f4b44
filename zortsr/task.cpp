// The background task: a display phase and an input phase in turn, while the player screen shows.
#include "zortsr/task.h"

#include "common/keyboard.h"  // PushKey

void BackgroundTask::RunBackgroundTask() {
  if (TaskBusy) return;  // refused without touching anything, PhaseCounter included
  TaskBusy = 1;
  ++PhaseCounter;
  if (PhaseCounter == 1) {
    DisplayPhase();
  } else {
    InputPhase();
    PhaseCounter = 0;
  }
  TaskBusy = 0;
}

void BackgroundTask::DisplayPhase() {
  if (!screen_.PlayerScreenShown()) return;
  KeyCaptureActive = 1;
  switch (DisplayMode) {
    case kNormalView:
      renderers_.RenderNormalView();
      return;
    case kMixerView:
      renderers_.RenderMixerView();
      return;
    case kDescriptionPanel:
    case kLyricsPanel:
      if (handlers_ != nullptr) handlers_->DrawPanel();
      return;
    default:
      return;
  }
}

void BackgroundTask::InputPhase() {
  if (config_.GamepadConfigured) DrainGamepad();
  if (screen_.PlayerScreenShown()) {
    KeyCaptureActive = 1;
    if (handlers_ != nullptr) {
      switch (DisplayMode) {
        case kNormalView:
          handlers_->MapNormalInput();
          break;
        case kMixerView:
          handlers_->MixerInput();
          break;
        case kDescriptionPanel:
        case kLyricsPanel:
          handlers_->PanelInput();
          break;
        default:
          break;
      }
    }
    CapturedKey = 0;
  } else if (KeyCaptureActive) {
    PlayerScreenGone();
  }
}

// Every byte the adapter sent since the last input phase goes to the decoder; what does not fit
// into its buffer is dropped, and the decoder finds the next packet again.
void BackgroundTask::DrainGamepad() {
  uart_.UartTakeWaitingInput(kGamepadPort);  // a packet's last bytes need not wait
  uint8_t byte = 0;
  while (uart_.UartReadByte(kGamepadPort, byte)) gamepad_.AppendGamepadByte(byte);
  gamepad_.DecodeGamepadFor(GamepadReader::kTask);
}

void BackgroundTask::PlayerScreenGone() {
  KeyCaptureActive = 0;
  screen_.ClearTrackSlots();
  if (PendingKey != 0) {
    PushKey(PendingKey);
    PendingKey = 0;
  }
}
