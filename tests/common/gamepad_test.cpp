// Tests of the gamepad packet decoder: marker search, axis and button states, the state layout.
#include "common/gamepad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "common/config_records.h"

namespace {

constexpr uint8_t kRest = 255;  // XNONE and YNONE of the default definition
constexpr uint8_t kLeftX = 128, kRightX = 127, kUpY = 128, kDownY = 127;
constexpr uint16_t kPlay = 2, kStop = 8;

// A packet as the adapter sends it; the bytes the decoder does not read are filled with 55h.
std::string Packet(uint8_t x, uint8_t y, uint16_t buttons) {
  std::string packet(kGamepadPacketLength, '\x55');
  packet.replace(0, 3, "JOY");
  packet[3] = char(x);                // byte 4
  packet[4] = char(y);                // byte 5
  packet[13] = char(buttons & 0xFF);  // byte 14
  packet[14] = char(buttons >> 8);    // byte 15
  packet[17] = '\n';                  // byte 18
  return packet;
}

std::string Noise(size_t count) {
  return std::string(count, '\x01');
}

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (uint8_t i = 0; i < kGamepadAxisValueCount; ++i) {
      d.state.AxisValues[i] = uint8_t(kDefaultGamepadDefinition.axisValues[i]);
    }
    for (uint8_t i = 0; i < kGamepadButtonCount; ++i) {
      d.state.ButtonMasks[i] = kDefaultGamepadDefinition.buttonMasks[i];
    }
    d.ResetGamepad();
  }

  void Feed(const std::string& bytes) {
    for (char c : bytes) d.AppendGamepadByte(uint8_t(c));
  }
  void Receive(const std::string& bytes) {
    Feed(bytes);
    d.DecodeGamepad();
  }
  // {Active, Held} of one input.
  std::pair<int, int> State(GamepadInput input) {
    return {d.Input(input).Active, d.Input(input).Held};
  }
  uint8_t Buffered() const { return d.state.GamepadRxBuffer.length; }
  uint16_t& Mask(GamepadInput input) {
    return d.state.ButtonMasks[uint8_t(input) - kFirstGamepadButton];
  }

  GamepadDecoder d;
};

using P = std::pair<int, int>;

TEST_F(GamepadTest, IncompletePacketOnlyMarksActiveInputsHeld) {
  Receive(Packet(kRest, kRest, kPlay));
  d.state.NewPacket = 0;
  const std::string next = Packet(kLeftX, kRest, 0);

  Receive(next.substr(0, kGamepadPacketLength - 1));
  EXPECT_EQ(State(GamepadInput::kPlay), P(1, 1));
  EXPECT_EQ(State(GamepadInput::kLeft), P(0, 0));
  EXPECT_EQ(d.state.PadX, kRest);
  EXPECT_EQ(d.state.NewPacket, 0);
  EXPECT_EQ(Buffered(), kGamepadPacketLength - 1);

  Receive(next.substr(kGamepadPacketLength - 1));
  EXPECT_EQ(d.state.PadX, kLeftX);
  EXPECT_EQ(d.state.NewPacket, 1);
  EXPECT_EQ(State(GamepadInput::kLeft), P(1, 0));
  EXPECT_EQ(State(GamepadInput::kPlay), P(0, 0));
  EXPECT_EQ(Buffered(), 0);
}

TEST_F(GamepadTest, BytesBeforeTheMarkerAreDropped) {
  for (const char* noise : {"\x01\x02", "JO", "JOJ"}) {
    d.ResetGamepad();
    Receive(std::string(noise) + Packet(kLeftX, kDownY, kStop));
    EXPECT_EQ(d.state.PadX, kLeftX) << noise;
    EXPECT_EQ(d.state.PadY, kDownY) << noise;
    EXPECT_EQ(State(GamepadInput::kStop), P(1, 0)) << noise;
    EXPECT_EQ(Buffered(), 0) << noise;
  }
}

// The packet values are the second's; the presses of the first, released in the second before
// any reader was shown them, still show as new presses, once.
TEST_F(GamepadTest, TwoPacketsInOneCallLeaveTheValuesOfTheSecondAndEveryPress) {
  Receive(Packet(kLeftX, kUpY, kPlay) + Packet(kRightX, kDownY, kStop) + "JOY\x01\x02");
  EXPECT_EQ(d.state.PadX, kRightX);
  EXPECT_EQ(d.state.PadY, kDownY);
  EXPECT_EQ(d.state.PadButtons, kStop);
  EXPECT_EQ(d.state.NewPacket, 1);
  EXPECT_EQ(d.state.reserved, 0);
  for (GamepadInput input : {GamepadInput::kLeft, GamepadInput::kRight, GamepadInput::kUp,
                             GamepadInput::kDown, GamepadInput::kPlay, GamepadInput::kStop}) {
    EXPECT_EQ(State(input), P(1, 0)) << int(input);
  }
  EXPECT_EQ(Buffered(), 5);  // the start of a third packet waits for its rest
  Receive("");
  EXPECT_EQ(State(GamepadInput::kLeft), P(0, 0)) << "shown once";
  EXPECT_EQ(State(GamepadInput::kPlay), P(0, 0));
  EXPECT_EQ(State(GamepadInput::kRight), P(1, 1));
  EXPECT_EQ(State(GamepadInput::kStop), P(1, 1));
}

TEST_F(GamepadTest, ButtonStateFollowsThePacketsOfSuccessiveCalls) {
  struct Step {
    uint16_t buttons;
    P play;
  };
  const Step steps[] = {{kPlay, {1, 0}}, {kPlay, {1, 1}}, {0, {0, 0}}, {kPlay | kStop, {1, 0}}};
  for (const Step& step : steps) {
    Receive(Packet(kRest, kRest, step.buttons));
    EXPECT_EQ(State(GamepadInput::kPlay), step.play) << "buttons " << step.buttons;
  }
}

TEST_F(GamepadTest, AxisStateFollowsThePacketsOfSuccessiveCalls) {
  struct Step {
    uint8_t x;
    P left, right;
  };
  // Moving straight from one end to the other keeps the first end held until the axis rests.
  const Step steps[] = {{kLeftX, {1, 0}, {0, 0}},
                        {kLeftX, {1, 1}, {0, 0}},
                        {kRightX, {0, 1}, {1, 0}},
                        {kRightX, {0, 1}, {1, 1}},
                        {kRest, {0, 0}, {0, 0}}};
  int n = 0;
  for (const Step& step : steps) {
    Receive(Packet(step.x, kRest, 0));
    EXPECT_EQ(State(GamepadInput::kLeft), step.left) << "step " << n;
    EXPECT_EQ(State(GamepadInput::kRight), step.right) << "step " << n;
    ++n;
  }
}

TEST_F(GamepadTest, AxisValueAtNeitherEndReleasesBothDirections) {
  Receive(Packet(kRest, kUpY, 0));
  Receive(Packet(kRest, kUpY, 0));
  Receive(Packet(kRest, kDownY, 0));
  ASSERT_EQ(State(GamepadInput::kUp), P(0, 1));
  d.DecodeGamepad();
  ASSERT_EQ(State(GamepadInput::kDown), P(1, 1));
  Receive(Packet(kRest, 0x40, 0));  // neither end nor rest: still a release
  EXPECT_EQ(State(GamepadInput::kUp), P(0, 0));
  EXPECT_EQ(State(GamepadInput::kDown), P(0, 0));
}

TEST_F(GamepadTest, EqualEndValuesMakeOnlyTheLowEndActive) {
  d.state.AxisValues[kXRight] = kLeftX;
  d.state.AxisValues[kYDown] = kUpY;
  Receive(Packet(kLeftX, kUpY, 0));
  EXPECT_EQ(State(GamepadInput::kLeft), P(1, 0));
  EXPECT_EQ(State(GamepadInput::kRight), P(0, 0));
  EXPECT_EQ(State(GamepadInput::kUp), P(1, 0));
  EXPECT_EQ(State(GamepadInput::kDown), P(0, 0));
}

TEST_F(GamepadTest, BufferWithoutMarkerIsEmptiedOncePacketLong) {
  Receive(Noise(kGamepadPacketLength - 1));
  EXPECT_EQ(Buffered(), kGamepadPacketLength - 1);
  Receive(Noise(1));
  EXPECT_EQ(Buffered(), 0);
  EXPECT_EQ(d.state.NewPacket, 0);
}

TEST_F(GamepadTest, MarkerBeyondPosition238EmptiesTheBuffer) {
  struct Case {
    size_t noise;
    bool decoded;
  };
  // With 238 bytes in front the packet no longer fits: its last byte is dropped on arrival and
  // the marker stands at 239.
  for (const Case c : {Case{237, true}, Case{238, false}}) {
    d.ResetGamepad();
    d.state.NewPacket = 0;
    Receive(Noise(c.noise) + Packet(kLeftX, kRest, 0));
    EXPECT_EQ(d.state.NewPacket, c.decoded ? 1 : 0) << c.noise;
    EXPECT_EQ(State(GamepadInput::kLeft), c.decoded ? P(1, 0) : P(0, 0)) << c.noise;
    EXPECT_EQ(Buffered(), 0) << c.noise;
  }
}

TEST_F(GamepadTest, ButtonCountsAsPressedWhenEveryBitOfItsMaskIsSet) {
  Mask(GamepadInput::kSelect) = 0;
  Mask(GamepadInput::kStart) = 0x0300;
  struct Case {
    uint16_t buttons;
    int start;
  };
  for (const Case c : {Case{0x0000, 0}, Case{0x0100, 0}, Case{0x0300, 1}, Case{0x0F00, 1}}) {
    Receive(Packet(kRest, kRest, c.buttons));
    EXPECT_EQ(d.Input(GamepadInput::kStart).Active, c.start) << std::hex << c.buttons;
    EXPECT_EQ(d.Input(GamepadInput::kSelect).Active, 1) << "a mask of 0 matches every packet";
  }
}

TEST_F(GamepadTest, ButtonWordIsLowByteThenHighByte) {
  Receive(Packet(kRest, kRest, 0x0201));
  EXPECT_EQ(d.state.PadButtons, 0x0201);
  EXPECT_EQ(State(GamepadInput::kPrevTrack), P(1, 0));  // mask 1
  EXPECT_EQ(State(GamepadInput::kStart), P(1, 0));      // mask 512
  EXPECT_EQ(State(GamepadInput::kSelect), P(0, 0));     // mask 256
}

TEST_F(GamepadTest, ResetClearsInputsAndBufferButKeepsTheLatestPacket) {
  Receive(Packet(kLeftX, kDownY, 0x0201));
  d.DecodeGamepad();
  Feed("JOY\x01");
  d.ResetGamepad();
  for (const GamepadInputState& entry : d.state.GamepadState) {
    EXPECT_EQ(entry.Active, 0);
    EXPECT_EQ(entry.Held, 0);
  }
  EXPECT_EQ(Buffered(), 0);
  EXPECT_EQ(d.state.NewPacket, 1);
  EXPECT_EQ(d.state.PadX, kLeftX);
  EXPECT_EQ(d.state.PadY, kDownY);
  EXPECT_EQ(d.state.PadButtons, 0x0201);
}

TEST_F(GamepadTest, AppendDropsBytesBeyond255) {
  for (int i = 0; i < 255; ++i) EXPECT_TRUE(d.AppendGamepadByte(uint8_t(i)));
  EXPECT_FALSE(d.AppendGamepadByte(0xAA));
  EXPECT_EQ(Buffered(), 255);
  EXPECT_EQ(uint8_t(d.state.GamepadRxBuffer.At(255)), 254);
}

// The front end reads the record in place, so each field must sit at its byte offset,
// little-endian.
TEST_F(GamepadTest, StateRecordHasTheLayoutThatIsHandedOut) {
  d.state.GamepadState[13].Held = 0xA1;
  d.state.ButtonMasks[0] = 0x1234;
  d.state.ButtonMasks[9] = 0x5678;
  d.state.AxisValues[5] = 0xA2;
  d.state.GamepadRxBuffer.length = 0xA3;
  d.state.GamepadRxBuffer.cells[254] = char(0xA4);
  d.state.NewPacket = 0xA5;
  d.state.PadX = 0xA6;
  d.state.PadY = 0xA7;
  d.state.PadButtons = 0x9ABC;
  uint8_t bytes[sizeof(GamepadDecoderState)];
  std::memcpy(bytes, &d.state, sizeof bytes);

  ASSERT_EQ(sizeof bytes, 316u);
  const std::pair<size_t, uint8_t> expected[] = {
      {27, 0xA1},  {28, 0x34},  {29, 0x12},  {46, 0x78},  {47, 0x56},  {53, 0xA2},  {54, 0xA3},
      {309, 0xA4}, {310, 0xA5}, {311, 0xA6}, {312, 0xA7}, {313, 0x00}, {314, 0xBC}, {315, 0x9A}};
  for (const auto& [offset, value] : expected) {
    EXPECT_EQ(bytes[offset], value) << "offset " << offset;
  }
  EXPECT_EQ(offsetof(GamepadDecoderState, NewPacket), 310u);
  EXPECT_EQ(offsetof(GamepadDecoderState, GamepadRxBuffer), 54u);
}

}  // namespace

namespace {

// The task's decodings and the state block's each mark held only what their own reader has
// been shown; a new press of the block that no reader of the block has decoded for a whole run
// of the task since it arrived counts as seen.
TEST_F(GamepadTest, EachReaderIsShownEachPressOnce) {
  using R = GamepadReader;
  auto task = [&] {
    return std::pair<int, int>{d.TaskInput(GamepadInput::kPlay).Active,
                               d.TaskInput(GamepadInput::kPlay).Held};
  };
  Feed(Packet(kRest, kRest, kPlay));
  d.DecodeGamepadFor(R::kTask);
  EXPECT_EQ(task(), P(1, 0));
  EXPECT_EQ(State(GamepadInput::kPlay), P(1, 0));
  d.DecodeGamepad();
  EXPECT_EQ(State(GamepadInput::kPlay), P(1, 0)) << "the task's decoding took nothing away";
  d.DecodeGamepad();
  EXPECT_EQ(State(GamepadInput::kPlay), P(1, 1));
  EXPECT_EQ(task(), P(1, 0)) << "nor the block's";
  d.DecodeGamepadFor(R::kTask);
  EXPECT_EQ(task(), P(1, 1));

  Feed(Packet(kRest, kRest, 0) + Packet(kRest, kRest, kStop));
  d.DecodeGamepadFor(R::kTask);
  EXPECT_EQ(State(GamepadInput::kStop), P(1, 0));
  d.DecodeGamepadFor(R::kTask);
  EXPECT_EQ(State(GamepadInput::kStop), P(1, 1)) << "a whole run of the task and nobody read it";
}

}  // namespace
