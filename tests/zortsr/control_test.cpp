// The control interrupt 0F6h called by other programs: LCD functions, the gamepad blocks, polling,
// the answers without a configured device, and the codes that change nothing.
#include "zortsr/control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/keyboard.h"
#include "devices/front_end.h"
#include "devices/gamepad_adapter.h"
#include "devices/lcd_double.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "tests/pictures.h"
#include "tests/zortsr/display_path.h"  // ZorIni

namespace {

using dev::PadButton;
using dev::PadInput;
using pictures::LcdRowIs;

// These become LINE1 to LINE4 of the stored zor.ini. ControlHost has no display task, so nothing
// draws them and the LCD bytes that the tests count come from the calls they make.
const std::string kLines[4] = {"B", "A", "TNN", "TSB"};

// The modules the handler works on. The decoder starts a paragraph, so the natural far address
// of its state has offset 0: the one case where the handler must hand out another form of it.
struct ControlHost {
  alignas(16) GamepadDecoder gamepad;
  UartDriver uart;
  ResidentConfig config;
  // From here on the initialisers refer to members declared above. C++ initialises members in
  // declaration order, so keep the modules they use in front of them.
  PlayerScreen screen{gamepad};
  LcdCommands lcd{uart, config.lcd};
  ControlInterrupt control{config, lcd, uart, gamepad, screen};
  void Main() {}
};

// A program of its own that passes a text from its own memory, as the LCD text utility does.
struct TextCaller {
  // A length byte and up to 255 characters, so the text's size must fit in one byte.
  uint8_t text[256];
  void Main() {}
};

// An LCD that notes, for each byte it receives, whether the CPU had interrupts enabled.
class WatchedLcd : public dev::FeLcd {
 public:
  explicit WatchedLcd(sim::Machine& pc) : FeLcd(20, 4), pc_(pc) {}
  void OnByteTransmitted(uint8_t byte) override {
    // Noted before the byte is passed on, one entry per byte, so the vector's size also counts the
    // bytes received.
    interruptsEnabled.push_back(pc_.InterruptsEnabled());
    FeLcd::OnByteTransmitted(byte);
  }
  std::vector<bool> interruptsEnabled;

 private:
  sim::Machine& pc_;
};

// Turns the registers into text so that one EXPECT_EQ compares them all and a failure prints both
// sets. Ten fields of seven characters and nine spaces make 79 characters, which fit the buffer
// with the terminator.
std::string Show(const Regs& r) {
  char text[128];
  snprintf(text, sizeof text,
           "AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X BP=%04X DS=%04X ES=%04X FL=%04X", r.ax,
           r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags);
  return text;
}

// A register set with a value of its own in every register.
Regs Marked(uint16_t ax) {
  Regs r{};
  r.ax = ax;
  // The values differ from each other, so a handler that overwrites a register or swaps two of
  // them changes the text Show gives.
  r.bx = 0xB1B2;
  r.cx = 0xC1C2;
  r.dx = 0xD1D2;
  r.si = 0x5152;
  r.di = 0xD5D6;
  r.bp = 0xB5B6;
  r.ds = 0x1D5E;
  r.es = 0x1E5E;
  r.flags = 0x0246;
  return r;
}

// Joins the names with commas in the order of the list. An empty list gives "", which the tests
// use for "no new press".
std::string Names(const std::vector<PadInput>& inputs) {
  std::string names;
  for (PadInput input : inputs)
    names.append(names.empty() ? "" : ",").append(dev::PadInputName(input));
  return names;
}

// The constructor stores zor.ini and plugs in both devices, then SetUp brings up the resident
// program, which reads that file. Tests raise 0F6h through Call or WriteText, which let the serial
// traffic finish before anything is checked.
class ControlTest : public testing::Test {
 protected:
  // Put in the vector before the handler is installed, so a test can recognise it as the saved and
  // later restored value.
  static constexpr FarPtr kPreviousVector{0x0123, 0x4567};

  ControlTest() : lcd(pc), pad(pc.Uart(2)) {
    pc.Dos().Files().Put("ZOR.INI", test::ZorIni(20, 4, kLines, true));
    pc.Uart(1).Attach(&lcd);
    pc.Uart(2).Attach(&pad);
  }
  ~ControlTest() override {
    while (pc.Running()) pc.End();
  }

  // The resident program as start-up leaves it: both devices configured and open, the adapter
  // started, the handler on 0F6h.
  void SetUp() override {
    host = &pc.Begin<ControlHost>("");
    // Must come before InstallControlInterrupt, which saves whatever the vector holds at that
    // moment.
    PcSetVector(kControlVector, kPreviousVector);
    UartDriver& uart = host->uart;
    uart.UartInitialise();
    config().LoadConfiguration(host->gamepad);
    ASSERT_TRUE(config().LcdConfigured && config().GamepadConfigured);
    // The port is opened with the values read from zor.ini, so LoadConfiguration has to run first.
    const LcdSettings& s = config().lcd;
    uart.UartSetup(1, int32_t(s.BaudRate), s.ParityCode, s.DataBits, s.StopBits);
    uart.UartActivate(1, 256, 0xC7);
    uart.UartSetup(2, 9600, 0, 8, 1);
    uart.UartActivate(2, 256, 0xC7);
    // Starts the adapter. These eight bytes need about 8 ms at 9600 baud, so Started() is checked
    // only after Settle.
    for (char c : std::string("\rHEX ON\r")) uart.UartWriteByte(2, uint8_t(c));
    host->control.InstallControlInterrupt();
    Settle();
    ASSERT_TRUE(pad.Started());
  }

  ResidentConfig& config() { return host->config; }
  GamepadDecoderState& gamepad() { return host->gamepad.state; }
  // Long enough for the longest text sent here: 40 characters of ten bits at 9600 baud take about
  // 42 ms. A test that sends more at once needs a longer wait.
  void Settle() { pc.Advance(50 * sim::kMillisecond); }

  // Takes the registers by value, so the caller's set stays as it was and can be compared with the
  // returned one.
  Regs Call(Regs regs) {
    PcInterrupt(kControlVector, regs);
    Settle();
    return regs;
  }
  // Function 5 with a text in another program's memory; returns the registers it got back.
  Regs WriteText(const std::string& text) {
    // A second program gives the text an address outside the resident program's own memory. The
    // handler gets its segment in CX and its offset in DX.
    TextCaller& caller = pc.Begin<TextCaller>("");
    caller.text[0] = uint8_t(text.size());
    std::memcpy(caller.text + 1, text.data(), text.size());
    const FarPtr address = PcFarAddressOf(caller.text);
    Regs regs = Marked(kWriteLcdText);
    regs.cx = address.segment;
    regs.dx = address.offset;
    const Regs sent = regs;
    PcInterrupt(kControlVector, regs);
    // The caller ends before Settle, so bytes still queued go out after its memory is given up.
    // The handler must have finished with the text by the time it returns.
    pc.End();
    Settle();
    EXPECT_EQ(Show(regs), Show(sent)) << "function 5 has no outputs";
    return regs;
  }
  // A packet from the adapter waits in port 2's receive ring.
  void PacketWaiting() {
    pad.Press(PadButton::kPlay);
    Settle();
    const UartPortState& port = host->uart.PortState(2);
    ASSERT_NE(port.head, port.tail);
  }
  // Head and tail are equal when the ring is empty, so a difference means that received bytes
  // still wait.
  bool PortTwoUnread() {
    const UartPortState& port = host->uart.PortState(2);
    return port.head != port.tail;
  }

  // Declared before the devices, which are built from it and so must be destroyed first.
  sim::Machine pc;
  WatchedLcd lcd;
  dev::GamepadAdapter pad;
  ControlHost* host = nullptr;
};

TEST_F(ControlTest, InstallationKeepsThePreviousVectorForARestore) {
  EXPECT_TRUE(host->control.SavedControlVector == kPreviousVector);
  EXPECT_FALSE(PcGetVector(kControlVector) == kPreviousVector);
  host->control.RestoreControlVector();
  EXPECT_TRUE(PcGetVector(kControlVector) == kPreviousVector);
}

TEST_F(ControlTest, GetLcdSizeGivesColumnsInDlAndRowsInDh) {
  Regs expected = Marked(kGetLcdSize);
  // DH = 4 rows and DL = 14h = 20 columns, the size written to zor.ini.
  expected.dx = 0x0414;
  EXPECT_EQ(Show(Call(Marked(kGetLcdSize))), Show(expected));
}

TEST_F(ControlTest, LcdFunctionsClearMoveSendAndWrite) {
  WriteText("old");
  EXPECT_TRUE(LcdRowIs(lcd, 1, "old                 "));

  EXPECT_EQ(Show(Call(Marked(kClearLcd))), Show(Marked(kClearLcd)));
  EXPECT_TRUE(LcdRowIs(lcd, 1, std::string(20, ' ')));

  Regs gotoRow2Column5 = Marked(kGotoLcd);
  // DH = 2 is the row and DL = 5 the column.
  gotoRow2Column5.dx = 0x0205;
  EXPECT_EQ(Show(Call(gotoRow2Column5)), Show(gotoRow2Column5));
  EXPECT_EQ(lcd.CursorColumn(), 5);
  EXPECT_EQ(lcd.CursorRow(), 2);

  Regs sendByte = Marked(kSendLcdByte);
  sendByte.dx = 0x4107;  // DH: 'A'; DL is not sent
  const uint64_t before = lcd.BytesReceived();
  EXPECT_EQ(Show(Call(sendByte)), Show(sendByte));
  EXPECT_EQ(lcd.BytesReceived() - before, 1u);

  WriteText("bc");
  // The 'A' sent above landed in column 5 and moved the cursor on, so "bc" follows in columns 6
  // and 7.
  EXPECT_EQ(lcd.Render(),
            "+--------------------+\n"
            "|                    |\n"
            "|    Abc             |\n"
            "|                    |\n"
            "|                    |\n"
            "+--------------------+\n");
}

TEST_F(ControlTest, WriteLcdTextSendsAtMostFortyCharactersThenEmptiesTheTitle) {
  host->screen.TrackTitle.Assign("Title on the player");
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";  // 45
  uint64_t before = lcd.BytesReceived();
  WriteText(text);
  // Of the 45 characters the last five, "opqrs", are dropped. Exactly 40 bytes also means that no
  // cursor command goes out between the rows: the text runs from row 1 into row 2 by itself.
  EXPECT_EQ(lcd.BytesReceived() - before, 40u);
  EXPECT_TRUE(LcdRowIs(lcd, 1, text.substr(0, 20)));
  EXPECT_TRUE(LcdRowIs(lcd, 2, text.substr(20, 20)));
  const SlotText& title = host->screen.TrackTitle;
  EXPECT_EQ(title.length, 0) << "the renderers draw the title again";
  // Only the length is reset. The cells still hold the 40 characters, which shows that the text
  // passed through the title slot.
  EXPECT_EQ(std::string(title.cells, 40), text.substr(0, 40)) << "the slot was the buffer";

  before = lcd.BytesReceived();
  WriteText("");
  EXPECT_EQ(lcd.BytesReceived() - before, 0u);
}

TEST_F(ControlTest, WithoutDevicesEveryFunctionDoesNothing) {
  // With a packet waiting, a poll that ignored the cleared GamepadConfigured flag would empty the
  // ring or change the decoder, and the checks below would catch it.
  PacketWaiting();
  host->screen.TrackTitle.Assign("Title");
  config().LcdConfigured = 0;
  config().GamepadConfigured = 0;
  const GamepadDecoderState decoder = gamepad();
  const uint64_t lcdBytes = lcd.BytesReceived();
  for (uint16_t code : {kGetLcdSize, kClearLcd, kGotoLcd, kSendLcdByte, kWriteLcdText,
                        kGetGamepadData, kPollGamepad}) {
    Regs expected = Marked(code);
    // These two report a missing device by DX = 0. The other registers, and all registers for the
    // other codes, must come back unchanged.
    if (code == kGetLcdSize || code == kGetGamepadData) expected.dx = 0;
    EXPECT_EQ(Show(Call(Marked(code))), Show(expected)) << "function " << code;
  }
  EXPECT_EQ(lcd.BytesReceived(), lcdBytes);
  EXPECT_EQ(std::memcmp(&decoder, &gamepad(), sizeof decoder), 0) << "decoder untouched";
  EXPECT_TRUE(PortTwoUnread()) << "the adapter's bytes stay in the ring";
  EXPECT_TRUE(host->screen.TrackTitle.Equals("Title"));

  dev::FrontEndDouble& frontEnd = pc.Begin<dev::FrontEndDouble>("");
  EXPECT_FALSE(frontEnd.LocateGamepad());
  EXPECT_THROW(frontEnd.Input(PadInput::kLeft), std::logic_error);
}

TEST_F(ControlTest, CodesOutsideTheTableChangeNoRegisterAndDoNothing) {
  PacketWaiting();
  host->screen.TrackTitle.Assign("Title");
  const GamepadDecoderState decoder = gamepad();
  const uint64_t lcdBytes = lcd.BytesReceived();
  // The list leaves out 0001h to 0005h, 0010h and 0011h. Codes such as 0105h and FF10h repeat one
  // of those low bytes under another high byte, so a handler that looked at AL alone would fail
  // here.
  const uint16_t codes[] = {0x0000, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D,
                            0x000E, 0x000F, 0x0012, 0x0013, 0x0020, 0x0100, 0x0101, 0x0102, 0x0105,
                            0x0110, 0x0111, 0x1001, 0x8005, 0xFF10, 0xFF11, 0xFFFF};
  for (uint16_t code : codes) {
    EXPECT_EQ(Show(Call(Marked(code))), Show(Marked(code))) << "code " << code;
  }
  EXPECT_EQ(lcd.BytesReceived(), lcdBytes);
  EXPECT_EQ(std::memcmp(&decoder, &gamepad(), sizeof decoder), 0);
  EXPECT_TRUE(PortTwoUnread());
  EXPECT_TRUE(host->screen.TrackTitle.Equals("Title"));
}

TEST_F(ControlTest, GetGamepadDataHandsOutTheDecodersOwnVariables) {
  ASSERT_EQ(PcFarAddressOf(&gamepad()).offset, 0) << "the case this host is built for";
  const Regs regs = Call(Marked(kGetGamepadData));
  EXPECT_NE(regs.dx, 0) << "DX = 0 would read as no gamepad";
  // One byte has many segment:offset forms, for example 2000:0000 and 1FFF:0010, so the test
  // compares linear addresses and leaves the choice of form to the handler.
  EXPECT_EQ(FarLinear(FarPtr{regs.dx, regs.cx}), pc.LinearOf(&gamepad()));
  EXPECT_EQ(FarLinear(FarPtr{regs.bx, regs.ax}), pc.LinearOf(&gamepad().NewPacket));
  Regs expected = Marked(kGetGamepadData);
  expected.ax = regs.ax;
  expected.bx = regs.bx;
  expected.cx = regs.cx;
  expected.dx = regs.dx;
  EXPECT_EQ(Show(regs), Show(expected)) << "only AX to DX are outputs";
}

// The inputs the state block showed active after the previous poll become held.
TEST_F(ControlTest, PollWithNothingReceivedOnlyMarksActiveInputsHeld) {
  GamepadDecoder& decoder = host->gamepad;
  pad.MoveStick(dev::StickY::kUp);
  pad.Press(PadButton::kPlay);
  Settle();
  // This poll takes in the waiting packet. Both inputs become active but not yet held, because
  // they were inactive before it.
  Call(Marked(kPollGamepad));
  EXPECT_EQ(decoder.Input(GamepadInput::kUp).Held, 0);
  EXPECT_EQ(decoder.Input(GamepadInput::kPlay).Held, 0);
  gamepad().NewPacket = 0;  // a reader has cleared it
  // A copy of the six bytes from NewPacket on, to show that a poll without a packet neither sets
  // the flag again nor rewrites the values.
  uint8_t packetBlock[6];
  std::memcpy(packetBlock, &gamepad().NewPacket, sizeof packetBlock);

  EXPECT_EQ(Show(Call(Marked(kPollGamepad))), Show(Marked(kPollGamepad)));
  EXPECT_EQ(std::memcmp(packetBlock, &gamepad().NewPacket, sizeof packetBlock), 0);
  EXPECT_EQ(decoder.Input(GamepadInput::kUp).Held, 1);
  EXPECT_EQ(decoder.Input(GamepadInput::kPlay).Held, 1);
  // Stop and Down were not active at the previous poll, so they must not become held.
  EXPECT_EQ(decoder.Input(GamepadInput::kStop).Held, 0);
  EXPECT_EQ(decoder.Input(GamepadInput::kDown).Held, 0);
}

TEST_F(ControlTest, FrontEndFindsNewPressesThroughPollAndTheBlocksInPlace) {
  dev::FrontEndDouble& frontEnd = pc.Begin<dev::FrontEndDouble>("ZOR");
  ASSERT_TRUE(frontEnd.LocateGamepad());
  // The indexes count from 0 in the order ZorIni writes the entries: PREVTRACK, NEXTTRACK, STOP,
  // PLAY gives PLAY=2 at index 3.
  EXPECT_EQ(frontEnd.ButtonMask(3), 2) << "PLAY of the configured definition";
  EXPECT_EQ(frontEnd.AxisValue(4), 128) << "YUP";

  pad.Press(PadButton::kNextTrack);
  Settle();
  EXPECT_EQ(Names(frontEnd.PollNewPresses()), "NextTrack");
  const dev::PadPacketBlock packet = frontEnd.Packet();
  EXPECT_EQ(packet.newPacket, 1);
  // The stick is centred, so both axes show the configured XNONE and YNONE values of 255. The
  // buttons value 4 is NEXTTRACK.
  EXPECT_EQ(packet.x, 255);
  EXPECT_EQ(packet.y, 255);
  EXPECT_EQ(packet.reserved, 0);
  EXPECT_EQ(packet.buttons, 4);
  frontEnd.ClearNewPacket();
  EXPECT_EQ(gamepad().NewPacket, 0) << "cleared in the resident program's memory";
  EXPECT_EQ(Names(frontEnd.PollNewPresses()), "") << "held now";

  // Only nine bytes of the packet arrive at first. The poll must keep them in the receive buffer
  // and report nothing until the rest completes the packet.
  pad.SplitNextPacket(9);
  pad.MoveStick(dev::StickY::kUp);
  Settle();
  EXPECT_EQ(Names(frontEnd.PollNewPresses()), "");
  EXPECT_EQ(frontEnd.RxBufferLength(), 9);
  EXPECT_EQ(frontEnd.Packet().newPacket, 0);
  pad.SendRestOfPacket();
  Settle();
  EXPECT_EQ(Names(frontEnd.PollNewPresses()), "Up");

  pad.Release(PadButton::kNextTrack);
  Settle();
  frontEnd.PollGamepad();
  EXPECT_EQ(frontEnd.Input(PadInput::kNextTrack).active, 0);
  // A released input loses its held mark together with its active one, so its next press counts as
  // new. Up stayed active since the last poll and is therefore held.
  EXPECT_EQ(frontEnd.Input(PadInput::kNextTrack).held, 0);
  EXPECT_EQ(frontEnd.Input(PadInput::kUp).active, 1);
  EXPECT_EQ(frontEnd.Input(PadInput::kUp).held, 1);
}

TEST_F(ControlTest, FrontEndTakesTheKeystrokesLeftForItInOrder) {
  PushKey(0x1C0D);  // as the resident program leaves a pending keystroke
  dev::FrontEndDouble& frontEnd = pc.Begin<dev::FrontEndDouble>("ZOR");
  EXPECT_TRUE(frontEnd.KeyWaiting());
  EXPECT_EQ(frontEnd.TakeKey(), 0x1C0D);
  EXPECT_EQ(frontEnd.TakeKey(), 0) << "nothing waits";
  std::vector<uint16_t> pushed;
  // The BIOS ring has 16 slots and holds 15 keystrokes, because head equal to tail means empty.
  // The key taken above moved both on by one slot, so 15 more bring the tail round to the start.
  for (uint16_t key = 0x1E61; pushed.size() < 15; ++key) {
    PushKey(key);
    pushed.push_back(key);
  }
  EXPECT_EQ(frontEnd.TakeKeys(), pushed) << "the ring wraps past its end";
  EXPECT_FALSE(frontEnd.KeyWaiting());
}

TEST_F(ControlTest, InterruptsStayDisabledWhileTheHandlerRuns) {
  ASSERT_TRUE(pc.InterruptsEnabled());
  TextCaller& caller = pc.Begin<TextCaller>("");
  caller.text[0] = 40;
  std::memset(caller.text + 1, '*', 40);
  const FarPtr address = PcFarAddressOf(caller.text);
  Regs regs = Marked(kWriteLcdText);
  regs.cx = address.segment;
  regs.dx = address.offset;
  // Drops the entries of earlier traffic, so that the count of 40 below covers this text alone.
  lcd.interruptsEnabled.clear();
  // Raised directly and not through Call, whose Settle would let later bytes arrive before the
  // list is copied.
  PcInterrupt(kControlVector, regs);

  // Holds only the bytes that reached the LCD before the handler returned. The rest arrive during
  // Settle, with interrupts enabled again.
  const std::vector<bool> during = lcd.interruptsEnabled;
  EXPECT_EQ(std::count(during.begin(), during.end(), true), 0);
  EXPECT_TRUE(pc.InterruptsEnabled()) << "the caller's flags come back";
  pc.End();
  Settle();
  EXPECT_EQ(lcd.interruptsEnabled.size(), 40u);
  EXPECT_TRUE(lcd.interruptsEnabled.back()) << "bytes after the call see interrupts enabled";
}

}  // namespace
