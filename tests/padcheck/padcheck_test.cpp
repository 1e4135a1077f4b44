// PADCHECK on the simulated PC with the gamepad adapter double on COM2.
#include "padcheck/padcheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/gamepad.h"
#include "devices/gamepad_adapter.h"
#include "padcheck/padcheck_config.h"
#include "pc/bios_data.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "pc/sim/pic8259.h"
#include "pc/sim/uart.h"
#include "tests/keys.h"
#include "tests/pictures.h"

namespace {

using dev::PadButton;
using sim::kMillisecond;
using sim::Nanos;

using namespace keys;  // kEsc, kEnter and the other keys
using pictures::ScreenRowIs;
using pictures::ScreenTextAt;
constexpr Nanos kTick = 54925400;  // one timer tick, 54.9254 ms
constexpr Nanos kPass = 150 * kMillisecond;
constexpr uint8_t kAdapterVector = 0x0B;  // IRQ 3
constexpr uint8_t kIrq3Mask = 0x08;
constexpr uint8_t kInputRowWidth = 16;  // label, " : ", the two flags

// zor.ini as the configuration program writes it for a gamepad learned from the adapter double
// with its own default values.
const std::string kLearnedPad =
    "[LCD]\r\nNAME=NONE\r\n\r\n[LCDCFG]\r\nLINE1=B\r\n\r\n[GAMEPAD]\r\nNAME=Pad\r\n"
    "XNONE=255\r\nXLEFT=128\r\nXRIGHT=127\r\nYNONE=255\r\nYUP=128\r\nYDOWN=127\r\n"
    "PREVTRACK=1\r\nNEXTTRACK=4\r\nSTOP=8\r\nPLAY=2\r\nPREVDISC=16\r\nNEXTDISC=32\r\n"
    "PREVDIR=64\r\nNEXTDIR=128\r\nSELECT=256\r\nSTART=512\r\n";

// The adapter's controls reported with the values the tester assumes without zor.ini.
dev::GamepadAdapterOptions TesterDefaults() {
  dev::GamepadAdapterOptions options;
  options.xNone = 128;
  options.xLeft = 0;
  options.xRight = 255;
  options.yNone = 128;
  options.yUp = 0;
  options.yDown = 255;
  return options;
}

// Passes the line through to the adapter and keeps the time at which each byte left the UART.
struct LineTap : sim::SerialLine {
  LineTap(sim::Machine& machine, sim::SerialLine& device) : machine(machine), device(device) {}
  void OnByteTransmitted(uint8_t byte) override {
    bytes.push_back(char(byte));
    times.push_back(machine.Now());
    device.OnByteTransmitted(byte);
  }
  void OnModemControl(uint8_t mcr) override { device.OnModemControl(mcr); }
  void OnLineSettings(uint32_t baud, uint8_t lcr) override { device.OnLineSettings(baud, lcr); }
  sim::Machine& machine;
  sim::SerialLine& device;
  std::string bytes;
  std::vector<Nanos> times;
};

class PadcheckRun : public testing::Test {
 protected:
  explicit PadcheckRun(dev::GamepadAdapterOptions options = {}) : pad(pc.Uart(2), options) {
    pc.Uart(2).Attach(&tap);
  }

  uint8_t Run() { return pc.Run<Padcheck>(""); }

  // Calls `step` every millisecond of virtual time for as long as it returns true.
  void Every(std::function<bool()> step) {
    pc.ScheduleAfter(kMillisecond, [this, step] {
      if (step()) Every(step);
    });
  }
  // Calls `then` as soon as the first pass of the display loop has drawn the screen.
  void OnceStarted(std::function<void()> then) {
    Every([this, then] {
      if (pc.Console().RowText(24).empty()) return true;
      started = pc.Now();
      then();
      return false;
    });
  }
  void TypeAfter(Nanos delay, uint16_t key) {
    pc.ScheduleAfter(delay, [this, key] { pc.Keyboard().Type(key); });
  }
  bool KeyInBuffer() {
    return pc.ReadWord(uint32_t(kBiosDataSegment) * 16 + kBdaKeyHead) !=
           pc.ReadWord(uint32_t(kBiosDataSegment) * 16 + kBdaKeyTail);
  }

  // Columns 1 to `count` of `row`, blanks included.
  std::string Cells(uint8_t row, uint8_t count) {
    std::string cells;
    for (uint8_t column = 1; column <= count; ++column) {
      cells.push_back(char(pc.Console().CharAt(column, row)));
    }
    return cells;
  }
  std::string InputRow(GamepadInput input) {
    return Cells(uint8_t(3 + uint8_t(input)), kInputRowWidth);
  }

  // Keeps every view that stays the same over two samples a millisecond apart, once per change,
  // so that a row caught half redrawn is never taken for a state of the screen.
  void RecordStableViews(std::function<std::string()> view, std::vector<std::string>& seen) {
    auto previous = std::make_shared<std::string>();
    Every([view, &seen, previous] {
      const std::string now = view();
      if (now == *previous && (seen.empty() || seen.back() != now)) seen.push_back(now);
      *previous = now;
      return true;
    });
  }

  sim::Machine pc;
  dev::GamepadAdapter pad;
  LineTap tap{pc, pad};
  Nanos started = 0;
};

class PadcheckWithDefaults : public PadcheckRun {
 protected:
  PadcheckWithDefaults() : PadcheckRun(TesterDefaults()) {}
};

TEST_F(PadcheckRun, StartsTheAdapterWithHexOnTwoTicksPerCharacter) {
  OnceStarted([this] {
    EXPECT_EQ(pc.Uart(2).Baud(), 9600u);
    EXPECT_EQ(pc.Uart(2).Lcr(), 0x03) << "8 data bits, no parity, 1 stop bit";
    EXPECT_TRUE(pad.DtrRaised());
    EXPECT_TRUE(pad.RtsRaised());
    TypeAfter(kMillisecond, kEsc);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(tap.bytes, "HEX ON\r");
  EXPECT_EQ(pad.HexOnCount(), 1);
  for (size_t i = 1; i < tap.times.size(); ++i) {
    const Nanos gap = tap.times[i] - tap.times[i - 1];
    EXPECT_GT(gap, kTick) << "after character " << i;
    EXPECT_LE(gap, 2 * kTick + 2 * pc.Uart(2).CharacterTime()) << "after character " << i;
  }
  EXPECT_GE(started - tap.times.back(), kTick) << "the carriage return is waited for too";
}

TEST_F(PadcheckWithDefaults, ShowsTheTitleInputsAndZerosUntilAPacketIsDecoded) {
  // A packet's worth of bytes while the adapter is being started: they are discarded, or the
  // masks of all ones would show every button pressed.
  const std::vector<uint8_t> early = {'J', 'O', 'Y', 7, 9,    0,    0, 0, 0,
                                      0,   0,   0,   0, 0xFF, 0xFF, 0, 0, '\n'};
  pc.ScheduleAfter(20 * kMillisecond, [this, early] { pad.SendNoise(early); });
  OnceStarted([this] {
    pc.ScheduleAfter(3 * kPass, [this] {
      EXPECT_TRUE(ScreenRowIs(pc.Console(), 1, "Gamepad Tester"));
      EXPECT_TRUE(ScreenRowIs(pc.Console(), 2, ""));
      const char* rows[] = {
          "Left Axis  :    ", "Right Axis :    ", "Up Axis    :    ", "Down Axis  :    ",
          "Prev Track :    ", "Next Track :    ", "Stop       :    ", "Play       :    ",
          "Prev Disc  :    ", "Next Disc  :    ", "Prev Dir   :    ", "Next Dir   :    ",
          "Select     :    ", "Start      :    "};
      for (uint8_t i = 0; i < kGamepadInputCount; ++i) {
        EXPECT_TRUE(ScreenTextAt(pc.Console(), 1, 3 + i, rows[i]));
      }
      EXPECT_TRUE(ScreenRowIs(pc.Console(), 17, ""));
      EXPECT_TRUE(ScreenRowIs(pc.Console(), 24, "x-axis:0    y-axis:0    button:0000"));
      pad.MoveStick(dev::StickX::kLeft);
      pad.Press(PadButton::kPlay);  // its word is not all ones: no button mask matches it
    });
    pc.ScheduleAfter(6 * kPass, [this] {
      EXPECT_TRUE(ScreenTextAt(pc.Console(), 1, 3 + int(GamepadInput::kLeft), "Left Axis  : x s"));
      EXPECT_TRUE(ScreenTextAt(pc.Console(), 1, 3 + int(GamepadInput::kPlay), "Play       :    "));
      EXPECT_TRUE(ScreenRowIs(pc.Console(), 24, "x-axis:0    y-axis:128  button:0002"));
      pc.Keyboard().Type(kEsc);
    });
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(PadcheckRun, APressShowsNewThenHeldAndTheValuesRowFollowsOnePassLater) {
  pc.Dos().Files().Put("ZOR.INI", kLearnedPad);
  std::vector<std::string> views;
  OnceStarted([this, &views] {
    RecordStableViews(
        [this] { return pc.Console().RowText(24) + " | " + InputRow(GamepadInput::kPlay); }, views);
    pc.ScheduleAfter(2 * kPass, [this] { pad.Press(PadButton::kPlay); });
    pc.ScheduleAfter(6 * kPass, [this] { pad.Release(PadButton::kPlay); });
    TypeAfter(10 * kPass, kEsc);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(views, (std::vector<std::string>{
                       "x-axis:0    y-axis:0    button:0000 | Play       :    ",
                       "x-axis:0    y-axis:0    button:0000 | Play       : x  ",
                       "x-axis:255  y-axis:255  button:0002 | Play       : x s",
                       "x-axis:255  y-axis:255  button:0002 | Play       :    ",
                       "x-axis:255  y-axis:255  button:0000 | Play       :    ",
                   }));
}

TEST_F(PadcheckRun, OtherKeysAreReadAndIgnoredAndEscEndsAfterThePassThatReadsIt) {
  Nanos escRead = 0;
  OnceStarted([this, &escRead] {
    // One key is read per pass: three passes take them all, two more are slack.
    TypeAfter(kPass / 2, 0x1E61);  // a
    TypeAfter(kPass / 2, kEnter);
    TypeAfter(kPass / 2, 0x3B00);  // F1
    pc.ScheduleAfter(5 * kPass, [this, &escRead] {
      EXPECT_FALSE(KeyInBuffer()) << "every key was read";
      pc.Keyboard().Type(kEsc);
      Every([this, &escRead] {
        if (KeyInBuffer() || pc.Keyboard().Queued() > 0) return true;
        escRead = pc.Now();
        return false;
      });
    });
  });
  EXPECT_EQ(Run(), 0);
  ASSERT_NE(escRead, 0u) << "Esc was never taken";
  EXPECT_GT(escRead, started + 5 * kPass) << "the other keys did not end the program";
  EXPECT_LE(pc.Now() - escRead, kPass + 5 * kMillisecond) << "more than one pass after Esc";
}

TEST_F(PadcheckRun, ThePortIsReleasedAtTheEnd) {
  const FarPtr vectorBefore = pc.GetVector(kAdapterVector);
  ASSERT_NE(pc.Pic().Mask(false) & kIrq3Mask, 0);
  OnceStarted([this, vectorBefore] {
    EXPECT_FALSE(pc.GetVector(kAdapterVector) == vectorBefore) << "the receive handler is in";
    EXPECT_EQ(pc.Pic().Mask(false) & kIrq3Mask, 0) << "IRQ 3 unmasked while running";
    pc.Keyboard().Type(kEsc);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(pc.GetVector(kAdapterVector) == vectorBefore);
  EXPECT_NE(pc.Pic().Mask(false) & kIrq3Mask, 0) << "IRQ 3 masked again";
  EXPECT_EQ(pc.Uart(2).Ier(), 0);
  EXPECT_FALSE(pc.Uart(2).FifoEnabled());
  EXPECT_TRUE(pad.DtrRaised())
      << "released by the program, which leaves the modem lines as they are";
}

// ---- The zor.ini reader ----

struct Host {
  void Main() {}
};

class GamepadSettings : public testing::Test {
 protected:
  // The settings read with `file` as zor.ini, or with no zor.ini when `file` is null.
  GamepadDecoderState Read(const std::string* file) {
    if (file != nullptr) pc.Dos().Files().Put("ZOR.INI", *file);
    pc.Begin<Host>("");
    GamepadDecoderState state{};
    ReadGamepadSettings(state);
    pc.End();
    return state;
  }
  GamepadDecoderState Read(const std::string& file) { return Read(&file); }

  sim::Machine pc;
};

constexpr uint16_t kDefaults[kGamepadKeyCount] = {128,    0,      255,    128,    0,      255,
                                                  0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                  0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

uint16_t Setting(const GamepadDecoderState& state, uint8_t key) {
  return key < kGamepadAxisValueCount ? state.AxisValues[key]
                                      : state.ButtonMasks[key - kGamepadAxisValueCount];
}

TEST_F(GamepadSettings, WithoutAFileEverySettingHasItsDefault) {
  const GamepadDecoderState state = Read(nullptr);
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    EXPECT_EQ(Setting(state, key), kDefaults[key]) << kGamepadKeys[key];
  }
}

TEST_F(GamepadSettings, TakesEveryKeyOfTheSectionAsTheConfigurationProgramWritesIt) {
  const GamepadDecoderState state = Read(
      "[GAMEPAD]\r\nNAME=Pad 2\r\nXNONE=1\r\nXLEFT=2\r\nXRIGHT=3\r\nYNONE=4\r\nYUP=5\r\n"
      "YDOWN=6\r\nPREVTRACK=7\r\nNEXTTRACK=8\r\nSTOP=9\r\nPLAY=10\r\nPREVDISC=11\r\n"
      "NEXTDISC=12\r\nPREVDIR=13\r\nNEXTDIR=-32768\r\nSELECT=-1\r\nSTART=0");
  const uint16_t expected[kGamepadKeyCount] = {1, 2,  3,  4,  5,  6,      7,      8,
                                               9, 10, 11, 12, 13, 0x8000, 0xFFFF, 0};
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    EXPECT_EQ(Setting(state, key), expected[key]) << kGamepadKeys[key];
  }
}

TEST_F(GamepadSettings, LinesAndSectionsThatCountAndThoseThatDoNot) {
  struct Case {
    const char* file;
    uint8_t key;  // index into kGamepadKeys
    uint16_t value;
  };
  constexpr uint8_t kXNone = 0, kXLeft = 1, kXRight = 2, kStart = 15;
  const Case cases[] = {
      {"[GAMEPAD]\nXLEFT=300", kXLeft, 44},  // low 8 bits of an axis value
      {"[GAMEPAD]\nXLEFT=", kXLeft, 0},
      {"[GAMEPAD]\nXLEFT=1x", kXLeft, 0},
      {"[GAMEPAD]\nXRIGHT=$10", kXRight, 255},  // decimal only
      {"[GAMEPAD]\nXNONE=65536", kXNone, 128},  // beyond 16 bits
      {"[GAMEPAD]\nXNONE=+7", kXNone, 7},
      {"[GAMEPAD]\nXNONE=-", kXNone, 128},
      {"[GAMEPAD]\nSTART=65534\nSTART=512", kStart, 65534},  // the first line of a key counts
      {"[GAMEPAD]\n\t  START=512 \r\n", kStart, 0xFFFF},     // blanks before the key belong to it
      {"[GAMEPAD]\nSTART=512 \r\n", kStart, 512},
      {"[GAMEPAD]\nstart=512", kStart, 512},
      {"[GAMEPAD]\nSTART = 512", kStart, 0xFFFF},
      {"[GAMEPAD]\nSTART= 512", kStart, 0xFFFF},
      {"[GAMEPAD]\nNAME=NONE\nSTART=5", kStart, 5},
      {"START=5\n[GAMEPAD]", kStart, 0xFFFF},
      {"[gamepad]\nSTART=5", kStart, 5},           // headers in any letter case
      {"[ GAMEPAD ]\nSTART=5", kStart, 0xFFFF},    // blanks inside the brackets count
      {"  [GAMEPAD]  \nSTART=5", kStart, 0xFFFF},  // a header begins with its "["
      {"[GAMEPAD] ; pad\nSTART=5", kStart, 5},     // the name ends at the first "]"
      {"[GAMEPAD\nSTART=5", kStart, 0xFFFF},
      {"[GAMEPAD]\nSTART=5\n[GAMEPAD]\nSTART=6", kStart, 5},  // a second section is left over
      {"[GAMEPAD]\n[LCD]\nSTART=5", kStart, 0xFFFF},
      {"[GAMEPAD]\n; START=5\nSTART=6", kStart, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Setting(Read(c.file), c.key), c.value) << '"' << c.file << '"';
  }
}

}  // namespace
