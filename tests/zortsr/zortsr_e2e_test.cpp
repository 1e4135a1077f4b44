// ZORTSR end to end on the simulated PC: started from its command line, resident, with the player
// in the foreground, the gamepad adapter on COM2, the LCD on COM1 and the front end after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "devices/front_end.h"
#include "devices/gamepad_adapter.h"
#include "devices/lcd_double.h"
#include "devices/player_program.h"
#include "pc/bios_data.h"
#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "tests/zortsr/display_path.h"
#include "tests/zortsr/sample_disc.h"
#include "zortsr/zortsr.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

class ZortsrEndToEnd : public testing::Test {
 protected:
  ZortsrEndToEnd() : pad(pc.Uart(2)) {
    pc.Dos().Files().Put("ZOR.INI", test::ZorIni(20, 4, test::kSampleLines, true));
    pc.Dos().Files().Put("C:\\MUSIC\\ECHO\\02.LYR",
                         "Up on the ridge\r\nthe wind is cold\r\nwe walk the line\r\n"
                         "where the snow lies old\r\nand the valley sleeps\r\nfar below\r\n");
    pc.Uart(1).Attach(&lcd);
    pc.Uart(2).Attach(&pad);
  }

  // The time a packet for a control change has fully arrived at COM2.
  sim::Nanos PacketArrival(sim::Nanos sent) { return sent + 18 * pc.Uart(2).CharacterTime(); }
  double Ticks(sim::Nanos span) { return double(span) / double(pc.Bios().TickTime(1)); }

  // Runs the player until it quits, with `script` scheduled from its start.
  dev::PlayerProgram& StartPlayer() {
    dev::PlayerProgram& player = pc.Begin<dev::PlayerProgram>("");
    player.disc = test::SampleDisc();
    player.keyLog = &received;
    return player;
  }

  std::vector<dev::PlayerProgram::Received> received;
  sim::Machine pc;
  dev::FeLcd lcd{20, 4};
  dev::GamepadAdapter pad;
};

TEST_F(ZortsrEndToEnd, StartsResidentAndGreetsTheAdapter) {
  EXPECT_EQ(pc.Run<Zortsr>(""), 0);
  ASSERT_NE(pc.ResidentInstance<Zortsr>(), nullptr);
  EXPECT_EQ(pc.Console().Transcript(),
            "\r\nZOR-TSR V3.00, ZOR for DOS\r\n Control TSR for use with ZOR/MPXPlay\r\n"
            "ZOR-TSR has been installed.\r\n");
  EXPECT_EQ(pad.HexOnCount(), 1);
  EXPECT_TRUE(pad.DtrRaised());
  EXPECT_TRUE(pad.RtsRaised());
  EXPECT_EQ(lcd.CommandsReceived(dev::LcdAction::kClear), 1u);
  EXPECT_EQ(lcd.CommandsReceived(dev::LcdAction::kDefineGlyph), 8u);
}

TEST_F(ZortsrEndToEnd, GamepadDrivesThePlayerAndTheFrontEndGetsTheDiscChange) {
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  dev::PlayerProgram& player = StartPlayer();
  const sim::Nanos start = pc.Now();

  // Ten presses of Next Track and Previous Track at different phases of the tick, then Next Disc.
  std::vector<sim::Nanos> pressedAt;
  for (int i = 0; i < 10; ++i) {
    const sim::Nanos at =
        start + kSecond + sim::Nanos(i) * 700 * kMillisecond + i * 7 * kMillisecond;
    const dev::PadButton button =
        i % 2 == 0 ? dev::PadButton::kNextTrack : dev::PadButton::kPrevTrack;
    pc.Schedule(at, [&, button] { pad.Press(button); });
    pc.Schedule(at + 300 * kMillisecond, [&, button] { pad.Release(button); });
    pressedAt.push_back(at);
  }
  std::string lcdAfterNext;
  pc.Schedule(start + kSecond + 500 * kMillisecond, [&] { lcdAfterNext = lcd.RenderRow(3); });
  const sim::Nanos discAt = start + 9 * kSecond;
  pc.Schedule(discAt, [&] { pad.Press(dev::PadButton::kNextDisc); });
  pc.Schedule(discAt + 300 * kMillisecond, [&] { pad.Release(dev::PadButton::kNextDisc); });
  pc.Call([&] { player.Main(); });
  ASSERT_FALSE(pc.Running()) << "the player quit";

  // Every press reached the player within two ticks of its packet's arrival.
  std::vector<uint16_t> keys;
  for (const auto& r : received) keys.push_back(r.key);
  std::vector<uint16_t> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(i % 2 == 0 ? 0x4E2B : 0x0C2D);
  expected.push_back(0x011B);
  EXPECT_EQ(keys, expected);
  double worst = 0, total = 0;
  for (size_t i = 0; i < pressedAt.size() && i < received.size(); ++i) {
    const double latency = Ticks(received[i].when - PacketArrival(pressedAt[i]));
    worst = std::max(worst, latency);
    total += latency;
  }
  EXPECT_LE(worst, 2.0);
  RecordProperty("worst_latency_ticks", std::to_string(worst));
  RecordProperty("mean_latency_ticks", std::to_string(total / double(pressedAt.size())));
  std::printf("packet to keystroke: worst %.2f ticks, mean %.2f ticks\n", worst,
              total / double(pressedAt.size()));
  EXPECT_EQ(lcdAfterNext, "02 Ridge Walk       ") << "the LCD follows the player";

  // The front end comes back; once the task has seen the player screen go, it gets 4E2Bh once.
  dev::FrontEndDouble& frontEnd = pc.Begin<dev::FrontEndDouble>("ZOR");
  pc.Advance(300 * kMillisecond);
  EXPECT_EQ(frontEnd.TakeKeys(), std::vector<uint16_t>{0x4E2B});
  pc.Advance(300 * kMillisecond);
  EXPECT_TRUE(frontEnd.TakeKeys().empty()) << "once";
  EXPECT_TRUE(frontEnd.LocateGamepad());
  pc.End();
}

// Taps of 30 ms, shorter than the two ticks between input phases, at every phase of the tick:
// each one reaches the player exactly once.
TEST_F(ZortsrEndToEnd, EveryShortTapReachesThePlayerOnce) {
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  dev::PlayerProgram& player = StartPlayer();
  const sim::Nanos start = pc.Now() + kSecond;
  constexpr int kTaps = 22;
  std::vector<uint16_t> expected;
  for (int i = 0; i < kTaps; ++i) {
    const sim::Nanos at = start + sim::Nanos(i) * 250 * kMillisecond + i * 11 * kMillisecond;
    const dev::PadButton button =
        i % 2 == 0 ? dev::PadButton::kPrevTrack : dev::PadButton::kNextTrack;
    pc.Schedule(at, [&, button] { pad.Press(button); });
    pc.Schedule(at + 30 * kMillisecond, [&, button] { pad.Release(button); });
    expected.push_back(i % 2 == 0 ? 0x0C2D : 0x4E2B);
  }
  const sim::Nanos stopAt = start + kTaps * 300 * kMillisecond;
  pc.Schedule(stopAt, [&] { pad.Press(dev::PadButton::kStop); });
  pc.Schedule(stopAt + 30 * kMillisecond, [&] { pad.Release(dev::PadButton::kStop); });
  expected.push_back(0x011B);
  pc.Call([&] { player.Main(); });
  std::vector<uint16_t> keys;
  for (const auto& r : received) keys.push_back(r.key);
  EXPECT_EQ(keys, expected);
}

// The keystrokes waiting in the BIOS keyboard buffer, oldest first, left where they are.
std::vector<uint16_t> KeysWaiting() {
  std::vector<uint16_t> keys;
  const uint16_t tail = PcPeekWord(kBiosDataSegment, kBdaKeyTail);
  for (uint16_t at = PcPeekWord(kBiosDataSegment, kBdaKeyHead); at != tail;
       at = at == kBdaKeyBufferLast ? kBdaKeyBufferStart : uint16_t(at + 2)) {
    keys.push_back(PcPeekWord(kBiosDataSegment, at));
  }
  return keys;
}

// Next Track types keypad plus for the player. While that keystroke waits unread, a letter is
// typed and then held until it repeats: the keyboard interrupts of its makes and breaks leave the
// keystroke where it is, so the player moves on one track and keeps playing (it is not handed
// Esc, as it would be were the keystroke taken back and mapped as keypad plus to Next Disc).
TEST_F(ZortsrEndToEnd, KeysOnTheKeyboardLeaveNextTrackWaitingForThePlayer) {
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  dev::PlayerProgram& player = StartPlayer();
  player.keyPollTicks = 54;  // about 3 s: it looks at the keyboard now, then near 3 s and 6 s
  const sim::Nanos start = pc.Now();
  constexpr uint16_t kLetterA = 0x1E61;  // captured from the player and dropped
  sim::KeyboardController& keyboard = pc.Keyboard();
  pc.Schedule(start + kSecond, [&] { pad.Press(dev::PadButton::kNextTrack); });
  pc.Schedule(start + 1300 * kMillisecond, [&] { pad.Release(dev::PadButton::kNextTrack); });
  std::vector<uint16_t> beforeTyping, afterTyping, afterRepeats;
  pc.Schedule(start + 1600 * kMillisecond, [&] {
    beforeTyping = KeysWaiting();
    keyboard.Type(kLetterA);
  });
  pc.Schedule(start + 1700 * kMillisecond, [&] {
    afterTyping = KeysWaiting();
    keyboard.SetTypematic(0, 0);  // 30 a second after 250 ms
    keyboard.Press(kLetterA);
  });
  pc.Schedule(start + 2500 * kMillisecond, [&] { keyboard.Release(kLetterA); });
  pc.Schedule(start + 2700 * kMillisecond, [&] { afterRepeats = KeysWaiting(); });
  int trackAfterRead = 0;
  pc.Schedule(start + 4 * kSecond, [&] {
    trackAfterRead = player.currentTrack;  // the player has read the keyboard near 3 s
    pad.Press(dev::PadButton::kStop);      // Esc, read near 6 s, ends the player
  });
  pc.Schedule(start + 4300 * kMillisecond, [&] { pad.Release(dev::PadButton::kStop); });
  pc.Call([&] { player.Main(); });

  const std::vector<uint16_t> nextTrack{dev::kPlayerNextTrack};
  EXPECT_EQ(beforeTyping, nextTrack) << "Next Track waits for the player";
  EXPECT_EQ(afterTyping, nextTrack) << "a make and a break";
  EXPECT_EQ(afterRepeats, nextTrack) << "a held key repeating";
  EXPECT_EQ(trackAfterRead, 2) << "still playing, one track on";
  std::vector<uint16_t> keys;
  for (const auto& r : received) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<uint16_t>{dev::kPlayerNextTrack, dev::kPlayerQuit}));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_GT(received[1].when, start + 5 * kSecond) << "the Esc is the Stop's, read near 6 s";
}

// A front end that polls function 17 once a tick while the resident task decodes the pad too:
// each of fourteen presses shows once as a new press.
TEST_F(ZortsrEndToEnd, FrontEndPollingEveryTickSeesEveryPressOnce) {
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  dev::FrontEndDouble& frontEnd = pc.Begin<dev::FrontEndDouble>("ZOR");
  ASSERT_TRUE(frontEnd.LocateGamepad());
  const sim::Nanos start = pc.Now() + 200 * kMillisecond;
  const dev::PadButton buttons[] = {dev::PadButton::kPrevTrack, dev::PadButton::kNextTrack,
                                    dev::PadButton::kStop, dev::PadButton::kPlay};
  std::vector<std::string> expected;
  for (int i = 0; i < 14; ++i) {
    const sim::Nanos at = start + sim::Nanos(i) * 180 * kMillisecond + i * 13 * kMillisecond;
    const dev::PadButton button = buttons[i % 4];
    pc.Schedule(at, [&, button] { pad.Press(button); });
    pc.Schedule(at + 90 * kMillisecond, [&, button] { pad.Release(button); });
  }
  std::vector<std::string> seen;
  pc.Call([&] {
    const sim::Nanos end = start + 14 * 200 * kMillisecond;
    while (pc.Now() < end) {
      const uint16_t tick = PcPeekWord(kBiosDataSegment, kBdaTickCount);
      while (PcPeekWord(kBiosDataSegment, kBdaTickCount) == tick) {
      }
      for (dev::PadInput input : frontEnd.PollNewPresses()) {
        seen.push_back(dev::PadInputName(input));
      }
    }
  });
  for (int i = 0; i < 14; ++i) {
    expected.push_back(dev::PadInputName(dev::PadInput(int(dev::PadInput::kPrevTrack) + i % 4)));
  }
  EXPECT_EQ(seen, expected);
  pc.End();
}

// Select held, then the four track buttons, however the presses are spread: the mixer view opens
// and the player is sent nothing.
TEST_F(ZortsrEndToEnd, MixerChordOpensTheMixerAndSendsNothingElse) {
  for (const int spreadMs : {0, 15, 40, 80, 130, 250}) {
    SCOPED_TRACE(testing::Message() << spreadMs << " ms between the presses");
    received.clear();
    if (pc.ResidentInstance<Zortsr>() == nullptr) {
      ASSERT_EQ(pc.Run<Zortsr>(""), 0);
    }
    Zortsr& tsr = *pc.ResidentInstance<Zortsr>();
    dev::PlayerProgram& player = StartPlayer();
    const sim::Nanos start = pc.Now() + kSecond;
    const dev::PadButton chord[] = {dev::PadButton::kPrevTrack, dev::PadButton::kNextTrack,
                                    dev::PadButton::kStop, dev::PadButton::kPlay};
    pc.Schedule(start, [&] { pad.Press(dev::PadButton::kSelect); });
    for (int i = 0; i < 4; ++i) {
      const dev::PadButton button = chord[i];
      pc.Schedule(start + 200 * kMillisecond + sim::Nanos(i * spreadMs) * kMillisecond,
                  [&, button] { pad.Press(button); });
    }
    const sim::Nanos held =
        start + 200 * kMillisecond + sim::Nanos(3 * spreadMs + 300) * kMillisecond;
    uint8_t mode = 99;
    pc.Schedule(held, [&, chord] {
      mode = tsr.task.DisplayMode;
      pad.Release(dev::PadButton::kSelect);
      for (dev::PadButton button : chord) pad.Release(button);
    });
    // Select leaves the mixer view; Stop then asks the player to quit.
    pc.Schedule(held + 300 * kMillisecond, [&] { pad.Press(dev::PadButton::kSelect); });
    pc.Schedule(held + 500 * kMillisecond, [&] { pad.Release(dev::PadButton::kSelect); });
    pc.Schedule(held + 800 * kMillisecond, [&] { pad.Press(dev::PadButton::kStop); });
    pc.Schedule(held + 1000 * kMillisecond, [&] { pad.Release(dev::PadButton::kStop); });
    pc.Call([&] { player.Main(); });
    EXPECT_EQ(mode, kMixerView);
    std::vector<uint16_t> keys;
    for (const auto& r : received) keys.push_back(r.key);
    EXPECT_EQ(keys, std::vector<uint16_t>{0x011B}) << "only the Stop that ends the player";
    pc.Advance(kSecond);  // the player screen has gone
  }
}

TEST_F(ZortsrEndToEnd, LyricsPanelOpensWithSelectAndDownScrollsAndLeaves) {
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  dev::PlayerProgram& player = StartPlayer();
  player.startTrack = 2;
  const sim::Nanos start = pc.Now();
  std::string opened, scrolled, back;
  uint8_t modeInPanel = 0, modeAfter = 99;
  Zortsr& tsr = *pc.ResidentInstance<Zortsr>();
  pc.Schedule(start + kSecond, [&] { pad.Press(dev::PadButton::kSelect); });
  pc.Schedule(start + 1300 * kMillisecond, [&] { pad.MoveStick(dev::StickY::kDown); });
  pc.Schedule(start + 1600 * kMillisecond, [&] { pad.MoveStick(dev::StickY::kCentre); });
  pc.Schedule(start + 1700 * kMillisecond, [&] { pad.Release(dev::PadButton::kSelect); });
  pc.Schedule(start + 2000 * kMillisecond, [&] {
    opened = lcd.Render();
    modeInPanel = tsr.task.DisplayMode;
  });
  // Down four times: the cursor walks to row 4, then the text scrolls by one row.
  for (int i = 0; i < 4; ++i) {
    const sim::Nanos at = start + 2200 * kMillisecond + sim::Nanos(i) * 400 * kMillisecond;
    pc.Schedule(at, [&] { pad.MoveStick(dev::StickY::kDown); });
    pc.Schedule(at + 200 * kMillisecond, [&] { pad.MoveStick(dev::StickY::kCentre); });
  }
  pc.Schedule(start + 4200 * kMillisecond, [&] { scrolled = lcd.Render(); });
  pc.Schedule(start + 4400 * kMillisecond, [&] { pad.Press(dev::PadButton::kPlay); });
  pc.Schedule(start + 4700 * kMillisecond, [&] { pad.Release(dev::PadButton::kPlay); });
  pc.Schedule(start + 5500 * kMillisecond, [&] {
    back = lcd.Render();
    modeAfter = tsr.task.DisplayMode;
    pad.Press(dev::PadButton::kStop);  // Stop asks the player to quit (a key typed is captured)
  });
  pc.Call([&] { player.Main(); });

  EXPECT_EQ(modeInPanel, 3);
  EXPECT_EQ(opened,
            "+--------------------+\n"
            "|①Up on the ridge    |\n"
            "| the wind is cold   |\n"
            "| we walk the line   |\n"
            "| where the snow lies|\n"
            "+--------------------+\n")
      << opened;
  EXPECT_EQ(scrolled,
            "+--------------------+\n"
            "| the wind is cold   |\n"
            "| we walk the line   |\n"
            "| where the snow lies|\n"
            "|①old                |\n"
            "+--------------------+\n")
      << scrolled;
  EXPECT_EQ(modeAfter, 0) << back;
  EXPECT_NE(back.find("Mountain Echo"), std::string::npos) << back;
}

}  // namespace
