// The text panels over an arbitrary file and LCD size: the panel is opened (its file laid out)
// and driven with a few keypad keys. Drawing is left out: it waits for the serial line. The input:
// width, height, the panel kind, up to eight key choices, then the file.
#include <fuzzer/FuzzedDataProvider.h>

#include "common/keyboard.h"
#include "common/lcd.h"
#include "common/serial.h"
#include "devices/lcd_double.h"
#include "fuzz/harness.h"
#include "zortsr/config.h"
#include "zortsr/keypad.h"
#include "zortsr/panels.h"
#include "zortsr/renderers.h"
#include "zortsr/screen_reader.h"
#include "zortsr/task.h"

namespace {

// The modules that the panels work with, wired as the resident program wires them.
struct Host {
  // Port 1 as the start-up leaves it, with an LCD on its line.
  void Main() {
    uart.UartInitialise();
    uart.UartSetup(1, 115200, 0, 8, 1);
    uart.UartActivate(1, 256, 0xC7);
  }
  UartDriver uart;
  GamepadDecoder gamepad;
  ResidentConfig config;
  PlayerScreen screen{gamepad};
  LcdCommands lcd{uart, config.lcd};
  LineRenderers renderers{config, screen, lcd};
  BackgroundTask task{config, uart, gamepad, screen, renderers};
  Panels panels{config, task, screen, gamepad, lcd};
};

Host& StartedHost() {
  static dev::FeLcd* display = new dev::FeLcd(40, 4);
  static Host* host = [] {
    fuzz::Pc().Uart(1).Attach(display);
    Host& started = fuzz::Program<Host>();
    started.Main();
    return &started;
  }();
  return *host;
}

constexpr uint16_t kPanelKeys[] = {kKeypad8, kKeypad2, kKeypad1,     kKeypad3,
                                   kKeypad5, kKeypad7, kKeypadEnter, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = StartedHost();
  FuzzedDataProvider input(data, size);
  host.config.LcdConfigured = 1;
  host.config.lcd.LcdWidth = input.ConsumeIntegral<uint8_t>();
  host.config.lcd.LcdHeight = input.ConsumeIntegral<uint8_t>();
  const PanelKind kind = input.ConsumeBool() ? PanelKind::kLyrics : PanelKind::kDescription;
  const size_t keyCount = input.ConsumeIntegralInRange<size_t>(0, 8);
  uint16_t keys[8] = {};
  for (size_t i = 0; i < keyCount; ++i) keys[i] = input.PickValueInArray(kPanelKeys);
  host.screen.TrackNumber.Assign("07");
  host.screen.MediaDirectory.Assign("C:\\MUSIC");
  fuzz::Put(kind == PanelKind::kLyrics ? "C:\\MUSIC\\07.LYR" : "C:\\MUSIC\\DISC.NFO",
            input.ConsumeRemainingBytesAsString());
  host.panels.OpenPanel(kind);
  if (host.panels.PanelLength > kPanelCapacity) fuzz::Fail("the text beyond the capacity");
  for (size_t i = 0; i < keyCount; ++i) {
    host.task.CapturedKey = keys[i];
    host.panels.PanelInput();
    host.task.CapturedKey = 0;
  }
  while (KeyWaiting()) ReadKey();         // the keys the panel left for the player
  fuzz::Pc().Advance(sim::kMillisecond);  // the LCD takes the clearing that the opening sent
  return 0;
}
