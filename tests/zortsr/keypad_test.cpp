// The keyboard hook: keys pass while capture is off, and are taken from the player while it is on.
#include "zortsr/keypad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/keyboard.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/pic8259.h"
#include "tests/zortsr/display_path.h"
#include "zortsr/panels.h"
#include "zortsr/views.h"

namespace {

const std::string kLines[4] = {"B", "A", "TNN", "N"};

// The display path with the views and the hook installed, the player showing a track.
class KeypadTest : public testing::Test {
 protected:
  KeypadTest()
      : path(20, 4, kLines),
        panels(path.host->config, task(), path.host->screen, path.host->gamepad, path.host->lcd),
        views(task(), path.host->screen, path.host->gamepad, panels),
        keypad(task()) {
    task().SetViewHandlers(&views);
    keypad.InstallKeyboardHook();
    path.player.SetTrack("Band", "Title", "Album");
    path.player.SetPlaylist({"Title"}, 1);
  }

  BackgroundTask& task() { return path.host->task; }
  // Types keystrokes on the keyboard and lets the keyboard interrupt deliver them.
  void Type(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) path.pc.Keyboard().Type(key);
    path.pc.Advance(10 * sim::kMillisecond);
  }
  std::vector<uint16_t> KeysInBuffer() {
    std::vector<uint16_t> keys;
    while (KeyWaiting()) keys.push_back(ReadKey());
    return keys;
  }

  test::DisplayPath path;
  Panels panels;
  ViewInputs views;
  KeypadCapture keypad;
};

TEST_F(KeypadTest, WithCaptureOffKeysReachTheForegroundUnchanged) {
  Type({0x4B34, 0x48E0});
  EXPECT_EQ(KeysInBuffer(), (std::vector<uint16_t>{0x4B34, 0x48E0}));
  EXPECT_EQ(task().CapturedKey, 0);
}

struct CaptureCase {
  const char* name;
  uint16_t typed;
  uint16_t captured;
};

TEST_F(KeypadTest, WithCaptureOnTheKeyIsTakenNormalised) {
  const CaptureCase cases[] = {
      {"Keypad4", 0x4B34, 0x4B34},
      {"Letter", 0x1E61, 0x1E61},
      {"KeypadEnterKeepsItsCharacter", 0xE00D, 0xE00D},
      {"GrayArrowLosesE0", 0x48E0, 0x4800},
  };
  task().KeyCaptureActive = 1;
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Type({c.typed});
    EXPECT_EQ(task().CapturedKey, c.captured);
    EXPECT_TRUE(KeysInBuffer().empty());
  }
}

// Keystrokes the mapping typed and the player has not read yet are never captured back: only
// what the BIOS stores in the interrupt is taken, and an interrupt that stores nothing (a key
// release) changes nothing.
TEST_F(KeypadTest, OnlyTheKeyJustTypedIsTakenAndTypedKeysStay) {
  const struct {
    const char* name;
    bool release;  // IRQ 1 for a key release, which stores no keystroke
    uint16_t typed;
    uint16_t captured;
  } cases[] = {
      {"a key release", true, 0, 0},
      {"keypad 6", false, 0x4D36, 0x4D36},
      {"keypad 6 repeating", false, 0x4D36, 0x4D36},
      {"a gray arrow", false, 0x48E0, 0x4800},
  };
  task().KeyCaptureActive = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    task().CapturedKey = 0;
    PushKey(0x0C2D);  // as the mapping types Previous Track and Next Track
    PushKey(0x4E2B);
    if (c.release) {
      path.pc.Pic().SetIrqLine(1, true);
      path.pc.Advance(sim::kMillisecond);
    } else {
      Type({c.typed});
    }
    EXPECT_EQ(task().CapturedKey, c.captured);
    EXPECT_EQ(KeysInBuffer(), (std::vector<uint16_t>{0x0C2D, 0x4E2B})) << "left for the player";
  }
}

TEST_F(KeypadTest, KeypadFourReachesThePlayerAsMinusOnlyAfterTheMapping) {
  path.player.Show();
  path.Tick();  // the task sees the player screen: capture on
  ASSERT_EQ(task().KeyCaptureActive, 1);
  Type({0x4B34});
  EXPECT_TRUE(KeysInBuffer().empty()) << "taken from the player";
  path.Run();  // display phase
  EXPECT_EQ(task().CapturedKey, 0x4B34);
  path.Run();  // input phase
  EXPECT_EQ(KeysInBuffer(), std::vector<uint16_t>{0x0C2D});
  EXPECT_EQ(task().CapturedKey, 0);
}

TEST_F(KeypadTest, LetterIsCapturedAndDropped) {
  path.player.Show();
  path.Tick();
  Type({0x1E61});
  path.Tick();
  EXPECT_TRUE(KeysInBuffer().empty());
  EXPECT_EQ(task().CapturedKey, 0);
}

TEST_F(KeypadTest, CaptureEndsWhenThePlayerScreenGoes) {
  path.player.Show();
  path.Tick();
  path.player.Hide();
  path.Tick();
  ASSERT_EQ(task().KeyCaptureActive, 0);
  Type({0x4C35});
  EXPECT_EQ(KeysInBuffer(), std::vector<uint16_t>{0x4C35});
}

TEST_F(KeypadTest, RestoredVectorLeavesKeysAlone) {
  const FarPtr hook = PcGetVector(kKeyboardVector);
  keypad.RestoreKeyboardVector();
  EXPECT_EQ(PcGetVector(kKeyboardVector), keypad.SavedKeyboardVector);
  EXPECT_FALSE(PcGetVector(kKeyboardVector) == hook);
  task().KeyCaptureActive = 1;
  Type({0x4B34});
  EXPECT_EQ(KeysInBuffer(), std::vector<uint16_t>{0x4B34});
  EXPECT_EQ(task().CapturedKey, 0);
}

}  // namespace
