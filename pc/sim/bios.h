// The simulated PC's BIOS: power-on state, timer, keyboard, video and disk services.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "pc/sim/machine.h"

namespace sim {

enum class VideoAdapter { kVga, kCga, kMda };

class Bios : public PortDevice {
 public:
  explicit Bios(Machine& machine);

  // Fills the vector table and the BIOS data area and starts the timer, as at power-on.
  void PowerOn();

  // ---- What a test may set or look at ----
  void SetAdapter(VideoAdapter adapter);  // before programs run; MDA puts the screen at B000h
  VideoAdapter Adapter() const { return adapter_; }
  bool BlinkEnabled() const { return blink_; }
  uint8_t ModeControlWrites() const { return modeControlWrites_; }
  uint8_t LastModeControl() const { return lastModeControl_; }
  uint8_t TypematicRate() const { return typematicRate_; }    // BL of the last 0305h call
  uint8_t TypematicDelay() const { return typematicDelay_; }  // BH of the last 0305h call
  uint32_t Ticks() const;                                     // 0040:006C
  Nanos TickTime(uint64_t tick) const;  // virtual time at which timer tick `tick` rises
  uint64_t VideoCalls() const { return videoCalls_; }
  // Sets the text mode as function 00h does (3: 80x25 colour, 7: monochrome) and, with
  // `rows50`, the 8x8 font that gives 50 rows.
  void SetTextMode(uint8_t mode, bool rows50 = false);

  // Ports 3D8h and 3B8h: the CGA and MDA mode-control registers (bit 5: blink).
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  static void Timer(void* self, Regs& regs);            // 08h
  static void KeyboardIrq(void* self, Regs& regs);      // 09h
  static void Video(void* self, Regs& regs);            // 10h
  static void Disk(void* self, Regs& regs);             // 13h
  static void KeyboardService(void* self, Regs& regs);  // 16h
  static void ReturnAtOnce(void* self, Regs& regs);     // 1Ch, 1Bh and the unused vectors
  // The handler of an IRQ that no driver hooked (08h-0Fh, 70h-77h), one entry per line.
  struct UnexpectedIrq {
    Bios* bios;
    uint8_t irq;
  };
  static void UnexpectedInterrupt(void* context, Regs& regs);
  static uint8_t VectorOfIrq(uint8_t irq);
  void ScheduleTick();
  void VideoFunction(Regs& regs);
  void KeyboardFunction(Regs& regs);
  uint16_t KeyBufferStart() const;
  uint16_t KeyBufferEnd() const;
  uint16_t NextKeySlot(uint16_t offset) const;
  bool StoreKeystroke(uint16_t keystroke);

  Machine& machine_;
  VideoAdapter adapter_ = VideoAdapter::kVga;
  bool blink_ = true;
  uint8_t lastModeControl_ = 0x29;
  uint8_t modeControlWrites_ = 0;
  uint8_t typematicRate_ = 0xFF, typematicDelay_ = 0xFF;
  uint64_t nextTick_ = 1;
  uint64_t videoCalls_ = 0;
  UnexpectedIrq unexpected_[16]{};
};

}  // namespace sim
