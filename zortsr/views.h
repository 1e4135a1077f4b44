// The input handlers of the views: the normal view's mapping of pad and keypad to keystrokes,
// and the hand-over of the other views to the panels.
#pragma once

#include <cstdint>  // fixed widths

#include "common/gamepad.h"        // GamepadDecoder
#include "zortsr/panels.h"         // Panels
#include "zortsr/screen_reader.h"  // PlayerScreen
#include "zortsr/task.h"           // BackgroundTask, ViewHandlers

class ViewInputs final : public ViewHandlers {
 public:
  ViewInputs(BackgroundTask& task, PlayerScreen& screen, GamepadDecoder& gamepad, Panels& panels)
      : task_(task), screen_(screen), gamepad_(gamepad), panels_(panels) {}

  // The normal view: every row of the mapping is tested, in order, each on its own, so several
  // can act in one call.
  void MapNormalInput() override;
  void MixerInput() override { panels_.MixerInput(); }
  void DrawPanel() override { panels_.DrawPanel(); }
  void PanelInput() override { panels_.PanelInput(); }

 private:
  void TypePlayerKeys(uint16_t key);
  void QuitPlayer(uint16_t key);
  bool NoFileShown() const;
  void OpenOtherViews(uint16_t key);

  BackgroundTask& task_;
  PlayerScreen& screen_;
  GamepadDecoder& gamepad_;
  Panels& panels_;
};
