// The background task: the two phases, the gamepad drain, leaving and coming back to the player.
#include <gtest/gtest.h>

#include <string>

#include "common/keyboard.h"
#include "pc/bios_data.h"
#include "tests/zortsr/display_path.h"

namespace {

const std::string kLines[4] = {"B", "A", "TNN", "TSB"};

// Records which view handler the task called and what CapturedKey it saw.
struct RecordingHandlers : ViewHandlers {
  explicit RecordingHandlers(BackgroundTask& task) : task(task) {}
  // The key is written in decimal at the moment of the call, because the task has zeroed
  // CapturedKey by the end of the phase: 0x4B34 is recorded as "normal:19252 ". Each entry ends in
  // a space, so one string comparison checks which handlers ran, how often and in what order.
  void MapNormalInput() override { calls += "normal:" + std::to_string(task.CapturedKey) + " "; }
  void MixerInput() override { calls += "mixer "; }
  void DrawPanel() override { calls += "draw "; }
  void PanelInput() override { calls += "panel "; }
  BackgroundTask& task;
  std::string calls;
};

// Builds 18 bytes: 'J', 'O', 'Y', x, y, eight zeros, the button word with its low byte first, two
// zeros and 0x0A. With buttons = 4, the byte at index 13 is 4 and the one at index 14 is 0.
std::vector<uint8_t> Packet(uint8_t x, uint8_t y, uint16_t buttons) {
  std::vector<uint8_t> packet = {'J', 'O', 'Y', x, y, 0, 0, 0, 0, 0, 0, 0, 0};
  packet.push_back(uint8_t(buttons));
  packet.push_back(uint8_t(buttons >> 8));
  packet.insert(packet.end(), {0, 0, 0x0A});
  return packet;
}

class TaskTest : public testing::Test {
 protected:
  TaskTest() : path(20, 4, kLines, true), handlers(path.host->task) {
    task().SetViewHandlers(&handlers);
    path.player.SetTrack("Band", "Title", "Album");
    path.player.SetPlaylist({"Title"}, 1);
  }
  BackgroundTask& task() { return path.host->task; }
  // Reading removes the keys, so a second call returns just what was typed since the first. The
  // "pushed once" check relies on this.
  std::vector<uint16_t> KeysInBuffer() {
    std::vector<uint16_t> keys;
    while (KeyWaiting()) keys.push_back(ReadKey());
    return keys;
  }
  // Must stay declared before handlers, whose constructor binds a reference to the task inside
  // path.host.
  test::DisplayPath path;
  RecordingHandlers handlers;
};

TEST_F(TaskTest, ReentryIsRefusedWithoutTouchingAnything) {
  path.player.Show();
  // Set by hand to imitate a call arriving while another is still running. The flag must still be
  // 1 afterwards: it belongs to the outer call, and a refused call that cleared it would let the
  // next one in.
  task().TaskBusy = 1;
  EXPECT_EQ(path.Run(), 0u);
  EXPECT_EQ(task().PhaseCounter, 0);
  EXPECT_EQ(task().KeyCaptureActive, 0);
  EXPECT_EQ(task().TaskBusy, 1);
}

TEST_F(TaskTest, DisplayAndInputPhasesAlternate) {
  path.player.Show();
  task().CapturedKey = 0x4B34;
  EXPECT_GT(path.Run(), 0u) << "display phase draws";
  EXPECT_EQ(task().PhaseCounter, 1);
  EXPECT_EQ(handlers.calls, "");
  EXPECT_EQ(path.Run(), 0u) << "input phase draws nothing";
  EXPECT_EQ(task().PhaseCounter, 0);
  EXPECT_EQ(handlers.calls, "normal:19252 ");
  EXPECT_EQ(task().CapturedKey, 0) << "consumed once per input phase";
  EXPECT_EQ(task().KeyCaptureActive, 1);
}

TEST_F(TaskTest, GamepadIsDrainedEverySecondCallAlsoWithoutThePlayerScreen) {
  const std::vector<uint8_t> press = Packet(255, 255, 4);  // NextTrack
  path.pc.Uart(2).SendToUart(press.data(), press.size());
  // Gives all 18 bytes time to arrive, so a NewPacket of 0 after the first phase means the adapter
  // was not read, not that the packet was late.
  path.pc.Advance(50 * sim::kMillisecond);
  GamepadDecoder& pad = path.host->gamepad;
  path.Run();
  EXPECT_EQ(pad.state.NewPacket, 0) << "the display phase does not read the adapter";
  path.Run();
  EXPECT_EQ(pad.state.NewPacket, 1);
  EXPECT_EQ(pad.Input(GamepadInput::kNextTrack).Active, 1);
  EXPECT_EQ(handlers.calls, "") << "no action while the player screen is away";
  EXPECT_TRUE(KeysInBuffer().empty());
  EXPECT_EQ(path.BytesSinceStart(), 0u) << "the LCD is not written without the player";
}

TEST_F(TaskTest, LeavingThePlayerClearsTheTrackAndHandsOverThePendingKeyOnce) {
  path.player.Show();
  path.Tick();
  task().PendingKey = 0x4E2B;
  path.player.Hide();
  path.Tick();
  EXPECT_EQ(KeysInBuffer(), std::vector<uint16_t>{0x4E2B});
  EXPECT_EQ(task().PendingKey, 0);
  EXPECT_EQ(task().KeyCaptureActive, 0);
  const PlayerScreen& screen = path.host->screen;
  EXPECT_TRUE(screen.TrackTitle.Empty());
  EXPECT_TRUE(screen.TrackNumber.Empty());
  EXPECT_FALSE(screen.BandText.Empty()) << "band and album stay";
  path.Tick();
  EXPECT_TRUE(KeysInBuffer().empty()) << "pushed once";

  // Back to the player with the same track: the track, time and analyser lines are drawn anew.
  path.player.Show();
  const uint64_t sent = path.Tick();
  // The minimum is 33 bytes: 20 columns of track line and 5 characters of time, with 4 more bytes
  // counted for each.
  EXPECT_GE(sent, (4u + 20u) + (4u + 5u)) << "the track line and the time at least";
}

TEST_F(TaskTest, DisplayModeSurvivesThePlayersAbsence) {
  task().DisplayMode = kLyricsPanel;
  path.player.Show();
  path.Tick();
  path.player.Hide();
  path.Tick();
  EXPECT_EQ(task().DisplayMode, kLyricsPanel);
  path.player.Show();
  path.Tick();
  // Two pairs for three ticks: the tick with the player hidden adds no call.
  EXPECT_EQ(handlers.calls, "draw panel draw panel ");
}

TEST_F(TaskTest, CapturedKeyIsLeftAloneWhileThePlayerIsAway) {
  task().CapturedKey = 0x4C35;
  path.Tick();
  EXPECT_EQ(task().CapturedKey, 0x4C35);
}

}  // namespace
