// Tests of gamepad learning on the simulated PC, with the adapter double on COM2 and a scripted
// user who works its controls and watches the learning window.
#include "zorcfg/gamepad_learn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config_records.h"
#include "common/serial.h"
#include "devices/gamepad_adapter.h"
#include "pc/pc.h"
#include "pc/sim/console.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "pc/sim/pic8259.h"
#include "pc/sim/uart.h"
#include "tests/keys.h"
#include "zorcfg/ui.h"

namespace {

using dev::GamepadAdapter;
using dev::GamepadAdapterOptions;
using dev::PadButton;
using dev::StickX;
using dev::StickY;

using namespace keys;  // kEsc, kEnter and the other keys
constexpr uint8_t kCom2Vector = 0x0B;
constexpr uint8_t kIrq3Mask = 0x08;

// The learning window, as the "Add New" action opens it.
constexpr uint8_t kWindowLeft = 3, kWindowTop = 3, kWindowRight = 78, kWindowBottom = 24;

const char* const kButtonPrompts[kGamepadButtonCount] = {
    "Press and release the Left / Prev Track button:",
    "Press and release the Right / Next Track button:",
    "Press and release the the Up / Stop button:",
    "Press and release the Down / Play button:",
    "Press and release the top-left trigger / Prev Disc:",
    "Press and release the top-right trigger / Next Disc:",
    "Press and release the bottom-left trigger / Prev Dir:",
    "Press and release the buttom-right trigger / Next Dir:",
    "Press and release the Select / Shift button:",
    "Press and release the Start / Pause button:"};

// A pad whose values are none of the defaults; START sets bit 15, SELECT two bits.
GamepadAdapterOptions DistinctPad() {
  GamepadAdapterOptions pad;
  pad.xNone = 100, pad.xLeft = 20, pad.xRight = 200;
  pad.yNone = 101, pad.yUp = 30, pad.yDown = 210;
  pad.buttonMasks = {0x0010, 0x0020, 0x0040, 0x0080, 0x0100,
                     0x0200, 0x0400, 0x0800, 0x0003, 0x8000};
  return pad;
}

// One thing the user does, and the last line of the window once learning has taken it in.
struct Step {
  std::string what;
  std::function<void(GamepadAdapter&)> act;
  std::string expected;
};

std::string WithValue(const std::string& prompt, const std::string& value) {
  return prompt + " " + value;
}

// Every control pressed and released in turn, preceded by a first packet whose axis values are
// not the resting ones (learning must take the second).
std::vector<Step> WholeSession() {
  auto stick = [](StickX x) { return [x](GamepadAdapter& pad) { pad.MoveStick(x); }; };
  auto stickY = [](StickY y) { return [y](GamepadAdapter& pad) { pad.MoveStick(y); }; };
  std::vector<Step> steps = {
      {"stick pushed aside", [](GamepadAdapter& pad) { pad.SetRawAxes(7, 9); },
       "Press and release any button:"},
      {"stick at rest", [](GamepadAdapter& pad) { pad.SetRawAxes(100, 101); },
       "Press and release the Left-Axis / Rewind:"},
      {"left", stick(StickX::kLeft), "Press and release the Left-Axis / Rewind: x-Axis-Left=20"},
      {"left released", stick(StickX::kCentre), "Press and release the Right-Axis / Fast Forward:"},
      {"right", stick(StickX::kRight),
       "Press and release the Right-Axis / Fast Forward: x-Axis-Right=200"},
      {"right released", stick(StickX::kCentre), "Press and release the Up-Axis:"},
      {"up", stickY(StickY::kUp), "Press and release the Up-Axis: y-Axis-Up=30"},
      {"up released", stickY(StickY::kCentre), "Press and release the Down-Axis:"},
      {"down", stickY(StickY::kDown), "Press and release the Down-Axis: y-Axis-Down=210"},
      {"down released", stickY(StickY::kCentre), kButtonPrompts[0]},
  };
  const GamepadAdapterOptions pad = DistinctPad();
  for (uint8_t i = 0; i < kGamepadButtonCount; ++i) {
    const PadButton button = PadButton(i);
    const std::string value = std::to_string(pad.buttonMasks[i]);
    steps.push_back({"press button " + std::to_string(i),
                     [button](GamepadAdapter& adapter) { adapter.Press(button); },
                     WithValue(kButtonPrompts[i], value)});
    // After the last release no new question comes: the answer stays the last line.
    steps.push_back({"release button " + std::to_string(i),
                     [button](GamepadAdapter& adapter) { adapter.Release(button); },
                     i + 1 < kGamepadButtonCount ? kButtonPrompts[i + 1]
                                                 : WithValue(kButtonPrompts[i], value)});
  }
  return steps;
}

// The definition that WholeSession teaches.
GamepadDefinition DistinctDefinition() {
  const GamepadAdapterOptions pad = DistinctPad();
  GamepadDefinition definition{{pad.xNone, pad.xLeft, pad.xRight, pad.yNone, pad.yUp, pad.yDown},
                               {}};
  for (uint8_t i = 0; i < kGamepadButtonCount; ++i) definition.buttonMasks[i] = pad.buttonMasks[i];
  return definition;
}

std::vector<uint16_t> Values(const GamepadDefinition& definition) {
  std::vector<uint16_t> values;
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) values.push_back(definition.Value(key));
  return values;
}

// A learning that stalls fails the test after 10 s of virtual time.
sim::MachineOptions LimitedRuns() {
  sim::MachineOptions options;
  options.stallLimit = 10 * sim::kSecond;
  return options;
}

class GamepadLearnTest : public ::testing::Test {
 protected:
  struct Host {
    TextUi ui;
    UartDriver uart;
    GamepadDefinition definition = kDefaultGamepadDefinition;
    GamepadLearning learning{uart, definition};
    void Main() {}
  };

  void TearDown() override {
    if (pc.Running()) pc.End();
  }

  // Attaches an adapter with `pad`'s values, opens the learning window and runs learning while
  // the user works through `steps`, each once the line has gone quiet after the one before.
  bool Learn(const std::vector<Step>& steps, GamepadAdapterOptions pad = DistinctPad()) {
    adapter = std::make_unique<GamepadAdapter>(pc.Uart(2), pad);
    pc.Uart(2).Attach(adapter.get());
    host = &pc.Begin<Host>("");
    host->uart.UartInitialise();
    host->ui.OpenFramedWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom,
                              kDoubleLineFrame, View("Gamepad"), 1, 7);
    vectorBefore = PcGetVector(kCom2Vector);
    maskBefore = pc.Pic().Mask(false);
    script = &steps;
    ++session;
    seen.clear();
    WaitForStart();
    const bool learned = host->learning.LearnGamepad();
    seen.push_back(LastLine());
    return learned;
  }

  // The window's lines from the top to the last one written, without trailing blanks.
  std::vector<std::string> WindowLines() {
    std::vector<std::string> lines;
    for (uint8_t row = kWindowTop; row <= kWindowBottom; ++row) {
      std::string line;
      for (uint8_t column = kWindowLeft; column <= kWindowRight; ++column) {
        line += char(pc.Console().CharAt(column, row));
      }
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  std::string LastLine() {
    const std::vector<std::string> lines = WindowLines();
    return lines.empty() ? "" : lines.back();
  }
  std::string Screen() { return std::string("\n").append(pc.Console().ScreenText()); }

  // What each step left on the window's last line, beside what it should have left.
  void ExpectLastLines(const std::vector<Step>& steps) {
    ASSERT_EQ(seen.size(), steps.size() + 1) << Screen();
    EXPECT_EQ(seen[0], "Press and release any button:") << "before anything was done";
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(seen[i + 1], steps[i].expected) << "after " << steps[i].what << Screen();
    }
  }
  void ExpectPortReleased() {
    EXPECT_EQ(host->uart.PortState(2).active, 0);
    EXPECT_EQ(pc.Pic().Mask(false) & kIrq3Mask, kIrq3Mask) << "IRQ 3 masked again";
    EXPECT_EQ(pc.Pic().Mask(false), maskBefore);
    EXPECT_TRUE(PcGetVector(kCom2Vector) == vectorBefore) << "vector 0Bh restored";
  }

  sim::Machine pc{LimitedRuns()};
  std::unique_ptr<GamepadAdapter> adapter;
  Host* host = nullptr;
  FarPtr vectorBefore{};
  uint8_t maskBefore = 0;
  // seen[0] is the last line when the user starts, seen[i] the one after step i.
  std::vector<std::string> seen;
  bool linesRaised = false;  // DTR and RTS were up when the adapter got its command

 private:
  // Each callback belongs to one call of Learn and does nothing once another has begun.
  void After(sim::Nanos delay, std::function<void()> action) {
    pc.ScheduleAfter(delay, [this, action, mine = session] {
      if (mine == session && pc.Running()) action();
    });
  }
  void WaitForStart() {
    After(sim::kMillisecond, [this] {
      if (!adapter->Started()) return WaitForStart();
      linesRaised = adapter->DtrRaised() && adapter->RtsRaised();
      WhenQuiet(0);
    });
  }
  // Nothing on the wire or in the receive FIFO, and a little time for learning to read it.
  void WhenQuiet(size_t next) {
    After(sim::kMillisecond, [this, next] {
      if (pc.Uart(2).WireQueued() != 0 || pc.Uart(2).ReceiveQueued() != 0) return WhenQuiet(next);
      After(10 * sim::kMillisecond, [this, next] { RunStep(next); });
    });
  }
  void RunStep(size_t next) {
    if (next == script->size()) return;
    seen.push_back(LastLine());
    (*script)[next].act(*adapter);
    WhenQuiet(next + 1);
  }

  const std::vector<Step>* script = nullptr;
  int session = 0;
};

TEST_F(GamepadLearnTest, LearnsEachControlOnItsPressAndAsksForTheNextOnItsRelease) {
  const std::vector<Step> steps = WholeSession();
  EXPECT_TRUE(Learn(steps)) << Screen();
  ExpectLastLines(steps);

  const std::vector<std::string> expectedWindow = {
      "Press and release any button: x-Axis-Released=100 y-Axis-Released=101",
      "Press and release the Left-Axis / Rewind: x-Axis-Left=20",
      "Press and release the Right-Axis / Fast Forward: x-Axis-Right=200",
      "Press and release the Up-Axis: y-Axis-Up=30",
      "Press and release the Down-Axis: y-Axis-Down=210",
      WithValue(kButtonPrompts[0], "16"),
      WithValue(kButtonPrompts[1], "32"),
      WithValue(kButtonPrompts[2], "64"),
      WithValue(kButtonPrompts[3], "128"),
      WithValue(kButtonPrompts[4], "256"),
      WithValue(kButtonPrompts[5], "512"),
      WithValue(kButtonPrompts[6], "1024"),
      WithValue(kButtonPrompts[7], "2048"),
      WithValue(kButtonPrompts[8], "3"),
      WithValue(kButtonPrompts[9], "32768"),
  };
  // The window was cleared frame and all: the first answer starts in its top-left corner.
  EXPECT_EQ(WindowLines(), expectedWindow) << Screen();
  EXPECT_EQ(Values(host->definition), Values(DistinctDefinition()));
  EXPECT_EQ(adapter->HexOnCount(), 1);
  EXPECT_TRUE(linesRaised) << "DTR and RTS power the adapter";
  EXPECT_EQ(pc.Uart(2).Baud(), 9600u);
  EXPECT_EQ(pc.Uart(2).Lcr(), 0x03) << "8 data bits, no parity, 1 stop bit";
  ExpectPortReleased();
}

TEST_F(GamepadLearnTest, ValuesAlreadyTakenLeaveTheQuestionStanding) {
  GamepadAdapterOptions pad = DistinctPad();
  pad.buttonMasks[1] = pad.buttonMasks[0];  // NEXT TRACK reports what PREV TRACK did
  const std::string leftPrompt = "Press and release the Left-Axis / Rewind:";
  const std::string rightPrompt = "Press and release the Right-Axis / Fast Forward:";
  auto axes = [](uint8_t x, uint8_t y) {
    return [x, y](GamepadAdapter& adapter) { adapter.SetRawAxes(x, y); };
  };
  auto press = [](PadButton b) { return [b](GamepadAdapter& adapter) { adapter.Press(b); }; };
  auto release = [](PadButton b) { return [b](GamepadAdapter& adapter) { adapter.Release(b); }; };
  const std::vector<Step> steps = {
      {"first packet", axes(7, 9), "Press and release any button:"},
      {"at rest", axes(100, 101), leftPrompt},
      {"x at rest, y moved", axes(100, 50), leftPrompt},
      {"left", axes(20, 101), leftPrompt + " x-Axis-Left=20"},
      {"left released", axes(100, 101), rightPrompt},
      {"left again", axes(20, 101), rightPrompt},
      {"back to rest", axes(100, 101), rightPrompt},
      {"right", axes(200, 101), rightPrompt + " x-Axis-Right=200"},
      {"right released", axes(100, 101), "Press and release the Up-Axis:"},
      {"up", axes(100, 30), "Press and release the Up-Axis: y-Axis-Up=30"},
      {"up released", axes(100, 101), "Press and release the Down-Axis:"},
      {"up again", axes(100, 30), "Press and release the Down-Axis:"},
      {"back to rest", axes(100, 101), "Press and release the Down-Axis:"},
      {"down", axes(100, 210), "Press and release the Down-Axis: y-Axis-Down=210"},
      {"down released", axes(100, 101), kButtonPrompts[0]},
      {"prev track", press(PadButton::kPrevTrack), WithValue(kButtonPrompts[0], "16")},
      {"prev track released", release(PadButton::kPrevTrack), kButtonPrompts[1]},
      {"next track, same word", press(PadButton::kNextTrack), kButtonPrompts[1]},
      {"next track released", release(PadButton::kNextTrack), kButtonPrompts[1]},
      {"stop instead", press(PadButton::kStop), WithValue(kButtonPrompts[1], "64")},
      {"stop released", release(PadButton::kStop), kButtonPrompts[2]},
      {"Esc", [this](GamepadAdapter&) { pc.Keyboard().Type(kEsc); }, kButtonPrompts[2]},
  };
  EXPECT_FALSE(Learn(steps, pad)) << Screen();
  ExpectLastLines(steps);
  EXPECT_EQ(host->definition.buttonMasks[0], 16);
  EXPECT_EQ(host->definition.buttonMasks[1], 64);
  ExpectPortReleased();
}

// Esc at any stage: learning returns false at once, keeps what it learned and frees the port.
TEST_F(GamepadLearnTest, EscEndsLearningAtAnyStage) {
  struct Case {
    const char* stage;
    size_t stepsBeforeEsc;  // of the whole session
    std::vector<uint16_t> values;
  };
  const std::vector<Case> cases = {
      // XLEFT, XRIGHT, YUP and YDOWN are cleared at the start; the masks are the caller's.
      {"released", 0, {255, 0, 0, 255, 0, 0, 1, 4, 8, 2, 16, 32, 64, 128, 256, 512}},
      {"up", 6, {100, 20, 200, 101, 0, 0, 1, 4, 8, 2, 16, 32, 64, 128, 256, 512}},
      {"buttons", 16, {100, 20, 200, 101, 30, 210, 16, 32, 64, 2, 16, 32, 64, 128, 256, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    std::vector<Step> steps = WholeSession();
    steps.resize(c.stepsBeforeEsc);
    const std::string standing =
        c.stepsBeforeEsc == 0 ? "Press and release any button:" : steps.back().expected;
    steps.push_back({"Esc", [this](GamepadAdapter&) { pc.Keyboard().Type(kEsc); }, standing});
    EXPECT_FALSE(Learn(steps)) << Screen();
    ExpectLastLines(steps);
    EXPECT_EQ(Values(host->definition), c.values);
    ExpectPortReleased();
    pc.End();
  }
}

// Noise, a marker without its line feed and a packet in two parts do not stop learning.
TEST_F(GamepadLearnTest, DiscardsDataThatIsNoPacketAndWaitsForSplitOnes) {
  std::vector<Step> steps = WholeSession();
  const auto noise = [](std::vector<uint8_t> bytes) {
    return [bytes](GamepadAdapter& adapter) { adapter.SendNoise(bytes); };
  };
  std::vector<uint8_t> badPacket = {'J', 'O', 'Y', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  badPacket.push_back('X');                         // the 18th byte, where the line feed belongs
  const std::vector<uint8_t> longNoise(300, 0x55);  // more than the buffer holds
  const std::string leftPrompt = "Press and release the Left-Axis / Rewind:";
  const std::vector<Step> faults = {
      {"300 bytes of noise", noise(longNoise), "Press and release any button:"},
      {"a marker without its line feed", noise(badPacket), "Press and release any button:"},
  };
  steps.insert(steps.begin(), faults.begin(), faults.end());
  // Pressing left sends only five bytes of its packet at first.
  const auto left = std::find_if(steps.begin(), steps.end(),
                                 [](const Step& step) { return step.what == "left"; });
  ASSERT_NE(left, steps.end());
  const Step split = {"the first part of a packet",
                      [](GamepadAdapter& adapter) {
                        adapter.SplitNextPacket(5);
                        adapter.MoveStick(StickX::kLeft);
                      },
                      leftPrompt};
  const Step rest = {"the rest of it", [](GamepadAdapter& adapter) { adapter.SendRestOfPacket(); },
                     left->expected};
  const auto at = steps.erase(left);
  steps.insert(steps.insert(at, split) + 1, rest);

  EXPECT_TRUE(Learn(steps)) << Screen();
  ExpectLastLines(steps);
  EXPECT_EQ(Values(host->definition), Values(DistinctDefinition()));
}

}  // namespace
