// The gamepad adapter double on COM2: its start command, its packets, noise and split packets.
#include "devices/gamepad_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/gamepad.h"
#include "common/serial.h"
#include "pc/sim/machine.h"

namespace {

using dev::GamepadAdapter;
using dev::PadButton;
using dev::StickX;
using dev::StickY;

// Connects the gamepad adapter double to the simulated COM2 and runs both directions through the
// real serial driver. Commands go from the driver over the line to the adapter. Once it has
// understood "HEX ON" and a carriage return, each change of a control goes back as an 18-byte
// packet through the driver's receive ring into the decoder. Both sides depend on virtual time, so
// the helpers advance the machine before they look at a result. Tests check either the raw bytes
// or the decoder's state, and reading the ring empties it, so the same bytes cannot be fetched
// twice.
constexpr uint8_t kPort = 2;

// A program that opens COM2 as the resident program does and decodes with the default
// gamepad definition.
struct PadHost {
  UartDriver uart;
  GamepadDecoder decoder;
  void Main() {}
};

class GamepadAdapterTest : public testing::Test {
 protected:
  explicit GamepadAdapterTest(dev::GamepadAdapterOptions options = {})
      : pad(pc.Uart(kPort), options) {
    // Attached before the program sets the port up, so that the adapter sees DTR and RTS being
    // raised.
    pc.Uart(kPort).Attach(&pad);
    host = &pc.Begin<PadHost>("");
    host->uart.UartInitialise();
    host->uart.UartSetup(kPort, 9600, 0, 8, 1);
    host->uart.UartActivate(kPort, 256, 0xC7);
    // The values the decoder compares with: 255 is an axis at rest and 128 is the stick to the
    // left. The masks do not rise with the entry order; the fourth, for Play, is 2.
    const uint8_t axes[] = {255, 128, 127, 255, 128, 127};
    const uint16_t masks[] = {1, 4, 8, 2, 16, 32, 64, 128, 256, 512};
    std::copy(std::begin(axes), std::end(axes), host->decoder.state.AxisValues);
    std::copy(std::begin(masks), std::end(masks), host->decoder.state.ButtonMasks);
  }
  ~GamepadAdapterTest() override { pc.End(); }

  void SendText(const std::string& text) {
    for (char c : text) host->uart.UartWriteByte(kPort, uint8_t(c));
    // The driver only queues the text, so time must pass for it to leave. At 9600 baud a character
    // takes about 1.04 ms, and the eight of "\rHEX ON\r" need 8.3 ms.
    pc.Advance(10 * sim::kMillisecond);
  }
  void Start() {
    SendText("\rHEX ON\r");
    ASSERT_TRUE(pad.Started());
  }
  // Everything the adapter sent, after time for it to arrive.
  std::vector<uint8_t> Received() {
    // A packet of 18 bytes takes 18.75 ms at 9600 baud, so up to five fit in this wait.
    pc.Advance(100 * sim::kMillisecond);
    std::vector<uint8_t> bytes;
    uint8_t byte = 0;
    while (host->uart.UartReadByte(kPort, byte)) bytes.push_back(byte);
    return bytes;
  }
  // What arrived, through the decoder.
  GamepadDecoderState& Decode() {
    // All bytes are appended before one decoding pass, so after several packets the state shows
    // the newest. The returned reference is to the live state and follows later calls.
    for (uint8_t byte : Received()) host->decoder.AppendGamepadByte(byte);
    host->decoder.DecodeGamepad();
    return host->decoder.state;
  }
  GamepadInputState Input(GamepadInput input) { return host->decoder.Input(input); }

  // The order matters: pad is built on a UART that belongs to pc.
  sim::Machine pc;
  GamepadAdapter pad;
  PadHost* host = nullptr;
};

TEST_F(GamepadAdapterTest, SilentUntilHexOnFollowedByCarriageReturn) {
  // Pressed before the start, so it sends nothing now, but it must show in the first packet sent
  // later.
  pad.Press(PadButton::kPlay);
  // Near misses: another word, lower case, no space, a carriage return in the middle, and no
  // carriage return at the end. The unfinished one has to stay last, because the test completes it
  // afterwards.
  for (const char* wrong : {"\rHEX OFF\r", "\rhex on\r", "\rHEXON\r", "\rHEX O\rN\r", "HEX ON"}) {
    SendText(wrong);
    // Moving the stick away and back makes two changes, which would send packets if the adapter
    // had started.
    pad.MoveStick(StickX::kLeft);
    pad.MoveStick(StickX::kCentre);
    EXPECT_TRUE(Received().empty()) << "after " << testing::PrintToString(std::string(wrong));
  }
  EXPECT_EQ(pad.HexOnCount(), 0);
  EXPECT_EQ(pad.PacketsSent(), 0u);

  SendText("\r");  // completes the "HEX ON" sent last above
  EXPECT_EQ(pad.HexOnCount(), 1) << "bytes before the command do not matter";
  EXPECT_TRUE(Received().empty()) << "starting sends nothing by itself";
  SendText("\rHEX ON\r");
  EXPECT_EQ(pad.HexOnCount(), 2);

  // The first change after the start; its packet carries the state of all controls, so the held
  // Play button appears too.
  pad.MoveStick(StickY::kDown);
  const GamepadDecoderState& state = Decode();
  EXPECT_EQ(state.NewPacket, 1);
  EXPECT_EQ(Input(GamepadInput::kDown).Active, 1);
  EXPECT_EQ(Input(GamepadInput::kPlay).Active, 1) << "a control worked before the start counts";
}

TEST_F(GamepadAdapterTest, EachChangeSendsOneEighteenBytePacket) {
  Start();
  pad.Press(PadButton::kSelect);
  pad.Press(PadButton::kStop);
  std::vector<uint8_t> bytes = Received();
  ASSERT_EQ(bytes.size(), 2 * GamepadAdapter::kPacketLength);
  const std::vector<uint8_t> second(bytes.begin() + GamepadAdapter::kPacketLength, bytes.end());
  EXPECT_EQ(std::string(second.begin(), second.begin() + 3), "JOY");
  EXPECT_EQ(second[3], 255) << "X at rest";
  EXPECT_EQ(second[4], 255) << "Y at rest";
  // 256 | 8 is 0x0108, so byte 13 holds 0x08 and byte 14 holds 0x01.
  EXPECT_EQ(second[13] | second[14] << 8, 256 | 8) << "button word, low byte first";
  EXPECT_EQ(second[17], 0x0A);
  // Only the low byte of the first packet's number is read, which is enough while the numbers are
  // small.
  EXPECT_EQ(second[15] | second[16] << 8, bytes[15] + 1) << "sequence number";
  EXPECT_EQ(second, pad.LastPacket());

  pad.Press(PadButton::kStop);  // already held
  pad.MoveStick(StickX::kCentre);
  EXPECT_TRUE(Received().empty()) << "no change, no packet";
  pad.Release(PadButton::kStop);
  // Both axes change in one call and make one packet. With Select, Stop and the release of Stop
  // that gives the four packets counted below.
  pad.SetRawAxes(3, 4);
  bytes = Received();
  ASSERT_EQ(bytes.size(), 2 * GamepadAdapter::kPacketLength);
  EXPECT_EQ(bytes[GamepadAdapter::kPacketLength + 3], 3);
  EXPECT_EQ(bytes[GamepadAdapter::kPacketLength + 4], 4);
  EXPECT_EQ(pad.PacketsSent(), 4u);
}

// Each control on its own, read with the default definition: only its input shows.
TEST_F(GamepadAdapterTest, DefaultValuesMatchTheDefaultDefinition) {
  Start();
  struct Case {
    std::function<void()> work, undo;
    GamepadInput input;
  };
  auto button = [&](PadButton b, GamepadInput input) {
    // The control is captured by copy, because the actions run after this helper has returned and
    // its parameters are gone.
    return Case{[=, this] { pad.Press(b); }, [=, this] { pad.Release(b); }, input};
  };
  auto stickX = [&](StickX x, GamepadInput input) {
    return Case{[=, this] { pad.MoveStick(x); }, [this] { pad.MoveStick(StickX::kCentre); }, input};
  };
  auto stickY = [&](StickY y, GamepadInput input) {
    return Case{[=, this] { pad.MoveStick(y); }, [this] { pad.MoveStick(StickY::kCentre); }, input};
  };
  const std::vector<Case> cases = {
      stickX(StickX::kLeft, GamepadInput::kLeft),
      stickX(StickX::kRight, GamepadInput::kRight),
      stickY(StickY::kUp, GamepadInput::kUp),
      stickY(StickY::kDown, GamepadInput::kDown),
      button(PadButton::kPrevTrack, GamepadInput::kPrevTrack),
      button(PadButton::kNextTrack, GamepadInput::kNextTrack),
      button(PadButton::kStop, GamepadInput::kStop),
      button(PadButton::kPlay, GamepadInput::kPlay),
      button(PadButton::kPrevDisc, GamepadInput::kPrevDisc),
      button(PadButton::kNextDisc, GamepadInput::kNextDisc),
      button(PadButton::kPrevDir, GamepadInput::kPrevDir),
      button(PadButton::kNextDir, GamepadInput::kNextDir),
      button(PadButton::kSelect, GamepadInput::kSelect),
      button(PadButton::kStart, GamepadInput::kStart),
  };
  for (const Case& c : cases) {
    c.work();
    Decode();
    for (uint8_t i = 0; i < kGamepadInputCount; ++i) {
      EXPECT_EQ(Input(GamepadInput(i)).Active, GamepadInput(i) == c.input ? 1 : 0)
          << "working input " << int(c.input) << ", entry " << int(i);
    }
    // Puts the control back before the next case; otherwise its input would show there as well.
    c.undo();
    EXPECT_EQ(Decode().PadButtons, 0);
  }
}

TEST_F(GamepadAdapterTest, NoiseIsSkippedByTheDecoder) {
  Start();
  // Contains "JO" followed by a wrong byte, so the decoder meets a false start of the "JOY" header
  // and has to search on.
  pad.SendNoise({0x00, 'J', 'O', 0xFF, 'Y'});
  pad.Press(PadButton::kNextDisc);
  const std::vector<uint8_t> noise = {0x0D, 0x0A};
  pad.SendNoise(noise);
  pad.Press(PadButton::kPrevDir);
  const GamepadDecoderState& state = Decode();
  // The button word gives everything held, not just the latest change: 32 for the first button and
  // 64 for the second.
  EXPECT_EQ(state.PadButtons, 32 | 64) << "the second packet, after noise on both sides";
  EXPECT_EQ(state.GamepadRxBuffer.length, 0);
  EXPECT_EQ(Input(GamepadInput::kNextDisc).Active, 1);
  EXPECT_EQ(Input(GamepadInput::kPrevDir).Active, 1);
}

TEST_F(GamepadAdapterTest, SplitPacketIsDecodedOnceItsRestArrives) {
  Start();
  // Seven bytes go out and 18 - 7 = 11 are held back. The decoder must keep the seven without
  // reporting a packet.
  pad.SplitNextPacket(7);
  pad.Press(PadButton::kStart);
  EXPECT_EQ(pad.HeldBackBytes(), 11u);
  GamepadDecoderState& state = Decode();
  EXPECT_EQ(state.NewPacket, 0);
  EXPECT_EQ(state.GamepadRxBuffer.length, 7);
  pad.SendRestOfPacket();
  Decode();
  EXPECT_EQ(state.NewPacket, 1);
  EXPECT_EQ(Input(GamepadInput::kStart).Active, 1);

  // A change while the rest is held back finishes the held packet first.
  state.NewPacket = 0;
  // The release sends one byte and holds 17 back. The next press sends those 17 and then its own
  // 18, so 36 bytes arrive in all.
  pad.SplitNextPacket(1);
  pad.Release(PadButton::kStart);
  pad.Press(PadButton::kPrevTrack);
  const std::vector<uint8_t> bytes = Received();
  ASSERT_EQ(bytes.size(), 2 * GamepadAdapter::kPacketLength);
  // Appended by hand because Received has already emptied the ring for the length check; Decode
  // would find nothing there.
  for (uint8_t byte : bytes) host->decoder.AppendGamepadByte(byte);
  host->decoder.DecodeGamepad();
  EXPECT_EQ(Input(GamepadInput::kStart).Active, 0);
  EXPECT_EQ(Input(GamepadInput::kPrevTrack).Active, 1);
  // A split after all 18 bytes would leave no rest to hold back, so it is refused.
  EXPECT_THROW(pad.SplitNextPacket(18), std::invalid_argument);
}

TEST_F(GamepadAdapterTest, CommandAtOtherLineSettingsIsNotUnderstood) {
  // The adapter's settings are 9600 baud without parity. One attempt has the wrong speed and the
  // next the wrong parity; the same text must work once both are right again.
  host->uart.UartSetup(kPort, 1200, 0, 8, 1);
  SendText("\rHEX ON\r");
  host->uart.UartSetup(kPort, 9600, 3, 8, 1);  // even parity
  SendText("\rHEX ON\r");
  EXPECT_FALSE(pad.Started());
  host->uart.UartSetup(kPort, 9600, 0, 8, 1);
  SendText("\rHEX ON\r");
  EXPECT_TRUE(pad.Started());
}

TEST_F(GamepadAdapterTest, RecordsTheModemControlLines) {
  EXPECT_TRUE(pad.DtrRaised()) << "the driver's setup raises DTR and RTS";
  EXPECT_TRUE(pad.RtsRaised());
  // Only DTR falls; RTS must be seen unchanged.
  host->uart.UartDtrOff(kPort);
  EXPECT_FALSE(pad.DtrRaised());
  EXPECT_TRUE(pad.RtsRaised());
  host->uart.UartDtrOn(kPort);
  EXPECT_TRUE(pad.DtrRaised());
}

class GamepadAdapterOptionsTest : public GamepadAdapterTest {
 protected:
  // Static because the result is passed to the base class constructor, before any part of this
  // object exists.
  static dev::GamepadAdapterOptions Options() {
    dev::GamepadAdapterOptions options;
    options.xLeft = 0;
    // Two bits for one button. Together with mask 1 of the other button the word becomes 0x0C00 |
    // 1 = 0x0C01, and the decoder's mask for Play, 2, does not match it.
    options.buttonMasks[size_t(PadButton::kPlay)] = 0x0C00;
    return options;
  }
  GamepadAdapterOptionsTest() : GamepadAdapterTest(Options()) {}
};

TEST_F(GamepadAdapterOptionsTest, ReportsItsConfiguredValues) {
  Start();
  pad.MoveStick(StickX::kLeft);
  pad.Press(PadButton::kPlay);
  pad.Press(PadButton::kPrevTrack);
  const GamepadDecoderState& state = Decode();
  EXPECT_EQ(state.PadX, 0);
  EXPECT_EQ(state.PadButtons, 0x0C01);
  EXPECT_EQ(Input(GamepadInput::kLeft).Active, 0) << "the decoder still expects 128";
  EXPECT_EQ(Input(GamepadInput::kPlay).Active, 0) << "mask 2 is not in 0C01h";
  EXPECT_EQ(Input(GamepadInput::kPrevTrack).Active, 1);
}

}  // namespace
