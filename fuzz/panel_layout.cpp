// The text panels over an arbitrary file and LCD size: the panel is opened (its file laid out)
// and driven with a few keypad keys. Drawing is left out: it waits for the serial line. The input:
// width, height, the panel kind, up to eight key choices, then the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <string_view>

#include "common/keyboard.h"
#include "devices/lcd_double.h"
#include "fuzz/harness.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"
#include "zortsr/keypad.h"
#include "zortsr/zortsr.h"

namespace {

constexpr uint16_t kPanelKeys[] = {kKeypad8, kKeypad2, kKeypad1,     kKeypad3,
                                   kKeypad5, kKeypad7, kKeypadEnter, 0};

// ZORTSR's modules as the program wires them, with port 1 as its start-up leaves it and an LCD
// on the line; its Main() is never called.
Zortsr& StartedZortsr() {
  static dev::FeLcd* display = new dev::FeLcd(40, 4);
  static Zortsr* zortsr = [] {
    fuzz::Pc().Uart(1).Attach(display);
    Zortsr& started = fuzz::Program<Zortsr>();
    started.uart.UartInitialise();
    started.uart.UartSetup(1, 115200, 0, 8, 1);
    started.uart.UartActivate(1, 256, 0xC7);
    return &started;
  }();
  return *zortsr;
}

// The LCD takes every byte the input sent, so that the next input finds the transmit ring empty
// and its writes never wait for room (a wait polls the line status port again and again).
void DrainLcdPort(const Zortsr& zortsr) {
  const UartPortState& ring = zortsr.uart.PortState(1);
  const sim::Uart& uart = fuzz::Pc().Uart(1);
  fuzz::Pc().AdvanceUntil(
      [&] { return ring.txHead == ring.txTail && (uart.Lsr() & kLsrTransmitterEmpty) != 0; },
      sim::kSecond);
}

// What the provider has not taken: every choice above is taken from the input's end, so the
// rest is the input's front, handed on without a copy.
std::string_view RemainingBytes(const uint8_t* data, FuzzedDataProvider& input) {
  return {reinterpret_cast<const char*>(data), input.remaining_bytes()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Zortsr& zortsr = StartedZortsr();
  FuzzedDataProvider input(data, size);
  zortsr.config.LcdConfigured = 1;
  zortsr.config.lcd.LcdWidth = input.ConsumeIntegral<uint8_t>();
  zortsr.config.lcd.LcdHeight = input.ConsumeIntegral<uint8_t>();
  const PanelKind kind = input.ConsumeBool() ? PanelKind::kLyrics : PanelKind::kDescription;
  const size_t keyCount = input.ConsumeIntegralInRange<size_t>(0, 8);
  uint16_t keys[8] = {};
  for (size_t i = 0; i < keyCount; ++i) keys[i] = input.PickValueInArray(kPanelKeys);
  zortsr.screen.TrackNumber.Assign("07");
  zortsr.screen.MediaDirectory.Assign("C:\\MUSIC");
  fuzz::Put(kind == PanelKind::kLyrics ? "C:\\MUSIC\\07.LYR" : "C:\\MUSIC\\DISC.NFO",
            RemainingBytes(data, input));
  Panels& panels = zortsr.panels;
  panels.OpenPanel(kind);
  if (panels.PanelLength > kPanelCapacity) fuzz::Fail("the text beyond the capacity");
  for (size_t i = 0; i < keyCount; ++i) {
    zortsr.task.CapturedKey = keys[i];
    panels.PanelInput();
    zortsr.task.CapturedKey = 0;
  }
  while (KeyWaiting()) ReadKey();  // the keys the panel left for the player
  DrainLcdPort(zortsr);
  return 0;
}
