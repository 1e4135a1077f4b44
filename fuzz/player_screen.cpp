// The player-screen reader fed arbitrary 80x50 screens: the input is the page at B800:0000,
// character and attribute of each cell (missing cells blank), read by every reading of the
// normal view and the mixer view, and by the slot clearing, in the player's order.
#include <cstring>
#include <new>

#include "fuzz/harness.h"
#include "zortsr/screen_reader.h"

namespace {

constexpr uint16_t kScreenSegment = 0xB800;
constexpr size_t kScreenBytes = 80 * 50 * 2;

struct Host {
  GamepadDecoder gamepad;
  PlayerScreen screen{gamepad};
  void Main() {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = fuzz::Program<Host>();
  host.screen.~PlayerScreen();
  new (&host.screen) PlayerScreen(host.gamepad);
  uint8_t* page = fuzz::Pc().At(kScreenSegment, 0);
  const size_t given = size < kScreenBytes ? size : kScreenBytes;
  memcpy(page, data, given);
  memset(page + given, 0, kScreenBytes - given);
  if (host.screen.PlayerScreenShown()) {
    host.screen.ReadNormalView();
    host.screen.ReadMediaDirectory();
  }
  host.screen.ReadMixer();
  host.screen.ReadNormalView();  // a second reading compares with the first
  for (uint8_t level : host.screen.SpectrumLevels) {
    if (level > 15) fuzz::Fail("an analyser level beyond 15");
  }
  host.screen.ClearTrackSlots();
  return 0;
}
