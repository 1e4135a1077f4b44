// The line renderers: the normal view's lines and the mixer view, written only where they changed.
#pragma once

#include <cstdint>  // fixed widths

#include "common/lcd.h"            // LcdCommands
#include "zortsr/config.h"         // ResidentConfig
#include "zortsr/screen_reader.h"  // PlayerScreen

// What changed since the previous normal-view display phase.
struct ChangeFlags {
  bool track;  // track number, title or bit rate
  bool band;
  bool album;
  bool time;
  bool analyser;  // any of the 32 levels
};

class LineRenderers {
 public:
  LineRenderers(const ResidentConfig& config, PlayerScreen& screen, LcdCommands& lcd)
      : config_(config), screen_(screen), lcd_(lcd) {}

  // Reads the player screen and sends, for each LCD row with a line mode, what changed.
  void RenderNormalView();
  // Reads the six mixer values and sends each one that changed, with its label.
  void RenderMixerView();

  ChangeFlags ComputeChanges() const;

 private:
  void RenderLine(uint8_t row, LineMode mode, const ChangeFlags& changed);
  void RenderTimeSpectrumBitrate(uint8_t row, const ChangeFlags& changed);
  void SendCells(const char* cells, uint8_t capacity, uint8_t count);
  uint8_t Width() const { return config_.lcd.LcdWidth; }

  const ResidentConfig& config_;
  PlayerScreen& screen_;
  LcdCommands& lcd_;
};
