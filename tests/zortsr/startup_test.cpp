// ZORTSR's start-up: options, messages, the identity check, the devices and the way to residency.
#include <gtest/gtest.h>

#include <string>

#include "devices/gamepad_adapter.h"
#include "devices/lcd_double.h"
#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "tests/zortsr/display_path.h"
#include "zortsr/zortsr.h"

namespace {

// The tests compare the whole console transcript with these texts joined together, so line ends,
// blanks and the order of the messages all count.
const std::string kBanner =
    "\r\nZOR-TSR V3.00, ZOR for DOS\r\n Control TSR for use with ZOR/MPXPlay\r\n";
const std::string kHelp =
    "\r\n ZORTSR [/NOKB] [/?]\r\n"
    "  /NOKB       Disables PS/2 numeric keypad support.  Use this command switch if\r\n"
    "                you're not using a numeric keypad.\r\n"
    "  /?          Displays this help screen.\r\n\r\n";
const std::string kInstalled = "ZOR-TSR has been installed.\r\n";
const std::string kWarnings =
    "  Warning: LCD Not Configured!\r\n  Warning: Gamepad Not Configured!\r\n";
const std::string kLines[4] = {"B", "A", "TNN", "TSB"};

struct OptionCase {
  std::string commandLine;
  bool help;
  bool keypad;
};

// Prints the command line in quotes, so the case with an empty one is still visible in a failure
// message.
void PrintTo(const OptionCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.commandLine);
}

class StartupOptions : public testing::TestWithParam<OptionCase> {};

// Help takes precedence wherever "/?" stands: the run ends with code 0, nothing stays resident and
// both vectors are as before. The `keypad` value of such a case is not checked, because the help
// branch returns first.
TEST_P(StartupOptions, ComparedInCapitalsAsWholeWords) {
  const OptionCase& c = GetParam();
  sim::Machine pc;
  const FarPtr keyboardBefore = pc.GetVector(0x09);
  const FarPtr controlBefore = pc.GetVector(0xF6);
  EXPECT_EQ(pc.Run<Zortsr>(c.commandLine), 0);
  Zortsr* tsr = pc.ResidentInstance<Zortsr>();
  if (c.help) {
    EXPECT_EQ(pc.Console().Transcript(), kBanner + kHelp);
    EXPECT_EQ(tsr, nullptr) << "nothing stays";
    EXPECT_EQ(pc.GetVector(0x09), keyboardBefore);
    EXPECT_EQ(pc.GetVector(0xF6), controlBefore);
    return;
  }
  ASSERT_NE(tsr, nullptr);
  // No ZOR.INI was put on this machine, so both device warnings appear, and the program still
  // becomes resident.
  EXPECT_EQ(pc.Console().Transcript(), kBanner + kWarnings + kInstalled);
  EXPECT_EQ(tsr->KeypadEnabled, c.keypad ? 1 : 0);
  EXPECT_EQ(pc.GetVector(0x09) == keyboardBefore, !c.keypad) << "the keyboard hook";
  EXPECT_FALSE(pc.GetVector(0xF6) == controlBefore) << "the control interrupt is always there";
}

// "/NOKBX" and "NOKB" are not the option, so the keypad stays enabled, and unknown words are
// passed over without a message.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartupOptions,
    testing::Values(OptionCase{"", false, true}, OptionCase{"/NOKB", false, false},
                    OptionCase{"/nokb", false, false}, OptionCase{"/NoKb", false, false},
                    OptionCase{"/NOKBX", false, true}, OptionCase{"NOKB", false, true},
                    OptionCase{"/? /NOKB", true, true}, OptionCase{"/NOKB /?", true, false},
                    OptionCase{"/nokb extra words", false, false}));

TEST(Startup, SecondCopySaysSoAndChangesNothing) {
  sim::Machine pc;
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  // Taken after the first run, so these are the vectors as the resident copy left them; the second
  // run must not hook them again.
  const FarPtr keyboard = pc.GetVector(0x09);
  const FarPtr control = pc.GetVector(0xF6);
  const FarPtr timer = pc.GetVector(0x08);
  pc.Console().ClearTranscript();
  EXPECT_EQ(pc.Run<Zortsr>(""), 0);
  EXPECT_EQ(pc.Console().Transcript(), kBanner + "\r\nZOR-TSR has already been installed!\r\n\r\n");
  EXPECT_EQ(pc.GetVector(0x09), keyboard);
  EXPECT_EQ(pc.GetVector(0xF6), control);
  EXPECT_EQ(pc.GetVector(0x08), timer);
  int resident = 0;
  for (auto& process : pc.Processes()) resident += process->alive && process->resident;
  EXPECT_EQ(resident, 1);
}

TEST(Startup, GamepadOnlyLeavesPortOneAloneAndWaitsBetweenTheCommandBytes) {
  sim::Machine pc;
  std::string ini = test::ZorIni(20, 4, kLines, true);
  // 13 is the length of "NAME=Display1". If that text were not in the file, find would return npos
  // and replace would throw, so the test cannot go on with an LCD still configured.
  ini.replace(ini.find("NAME=Display1"), 13, "NAME=NONE");
  pc.Dos().Files().Put("ZOR.INI", ini);
  // Each byte the adapter receives, with the tick count at that moment.
  struct Recorder : sim::SerialLine {
    explicit Recorder(sim::Machine& pc) : pc(pc) {}
    void OnByteTransmitted(uint8_t byte) override {
      bytes += char(byte);
      ticks.push_back(pc.Bios().Ticks());
    }
    sim::Machine& pc;
    std::string bytes;
    std::vector<uint32_t> ticks;
  } adapter(pc);
  pc.Uart(2).Attach(&adapter);
  // An LCD is connected although the configuration names none, so that any byte sent to port 1
  // would be counted.
  dev::FeLcd lcd(20, 4);
  pc.Uart(1).Attach(&lcd);
  const uint8_t lcrBefore = pc.Uart(1).Lcr();

  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  EXPECT_EQ(pc.Console().Transcript(), kBanner + "  Warning: LCD Not Configured!\r\n" + kInstalled);
  EXPECT_EQ(lcd.BytesReceived(), 0u);
  EXPECT_EQ(pc.Uart(1).Lcr(), lcrBefore) << "port 1 was never set up";
  EXPECT_EQ(adapter.bytes, "\rHEX ON\r");
  // The eight bytes have seven gaps. At about 55 ms a tick, each must be at least one tick and at
  // most two.
  for (size_t i = 1; i < adapter.ticks.size(); ++i) {
    const uint32_t gap = adapter.ticks[i] - adapter.ticks[i - 1];
    EXPECT_GE(gap, 1u) << "byte " << i;
    EXPECT_LE(gap, 2u) << "byte " << i;
  }
  EXPECT_EQ(pc.Uart(2).Mcr() & 0x03, 0x03) << "DTR and RTS";
}

TEST(Startup, AnEndBeforeResidencyGivesTheHookedVectorsBack) {
  sim::Machine pc;
  pc.Dos().Files().Put("ZOR.INI", test::ZorIni(20, 4, kLines, true));
  const FarPtr keyboard = pc.GetVector(0x09);
  const FarPtr control = pc.GetVector(0xF6);
  sim::ProgramLayout tooSmall = sim::LayoutOf<Zortsr>();
  // The file configures both devices, so the start-up gets as far as the second ring after the
  // vectors were hooked. The exit code is then the run-time error's number.
  tooSmall.heapBytes = 256;  // the second receive ring does not fit: a run-time error
  EXPECT_EQ(pc.Run<Zortsr>("", tooSmall), 203);
  EXPECT_EQ(pc.ResidentInstance<Zortsr>(), nullptr);
  EXPECT_EQ(pc.GetVector(0x09), keyboard);
  EXPECT_EQ(pc.GetVector(0xF6), control);
  pc.Advance(sim::kSecond);  // and nothing points into the freed program
}

}  // namespace

// A zor.ini that opens but cannot be read to its end ends the start-up with an error report: the
// hooks go back, no port is touched, nothing stays.
TEST(Startup, UnreadableConfigurationEndsTheStartUpWithAnErrorReport) {
  sim::Machine pc;
  // The comment takes the reader past its first buffer, so a second read is needed.
  pc.Dos().Files().Put("ZOR.INI", test::ZorIni(20, 4, kLines, true) + std::string(300, ';'));
  dev::FeLcd lcd(20, 4);
  pc.Uart(1).Attach(&lcd);
  const FarPtr keyboard = pc.GetVector(0x09);
  const FarPtr control = pc.GetVector(0xF6);
  const uint8_t lcrBefore = pc.Uart(1).Lcr();
  pc.Dos().Files().FailNext(sim::FileOp::kRead, 1);
  EXPECT_EQ(pc.Run<Zortsr>(""), 1);
  // Neither device warnings nor the installed message follow the banner: the error ends the run
  // before those steps.
  EXPECT_EQ(pc.Console().Transcript(), kBanner + "  Error: zor.ini could not be read!\r\n");
  EXPECT_EQ(pc.ResidentInstance<Zortsr>(), nullptr);
  EXPECT_EQ(pc.GetVector(0x09), keyboard);
  EXPECT_EQ(pc.GetVector(0xF6), control);
  EXPECT_EQ(pc.Uart(1).Lcr(), lcrBefore) << "port 1 was never set up";
  EXPECT_EQ(lcd.BytesReceived(), 0u);
  pc.Advance(sim::kSecond);  // and nothing points into the freed program
}

// Time passes, with interrupts enabled, between the DOS calls of the last start-up steps: the
// environment block is freed, and a DOS filter lets a timer tick land right after that call.
struct TickAfterFreeingTheEnvironment {
  // The DOS vector from before the filter was put in. It has to be saved first, or the filter
  // would call itself.
  FarPtr dos{};
  bool sawTaskRun = false;
  int waits = 0;
  static void Filter(void* self, Regs& regs) {
    auto& me = *static_cast<TickAfterFreeingTheEnvironment*>(self);
    // The real DOS call runs first, so the memory is already free when the tick arrives. Function
    // 49h is DOS's call to free memory; after any other function the filter returns at once.
    PcCallAsInterrupt(me.dos, regs);
    if (HighByte(regs.ax) != 0x49) return;
    sim::Machine& pc = sim::Machine::Current();
    // The program is not resident yet at this point, so its instance is found through the current
    // run, as an offset into the machine's memory.
    const Zortsr& tsr = *reinterpret_cast<const Zortsr*>(pc.Memory() + pc.CurrentRun()->instance);
    pc.SetInterruptsEnabled(true);
    const uint32_t target = pc.Bios().Ticks() + 1;
    while (pc.Bios().Ticks() < target) pc.Spend(sim::kMillisecond);
    pc.Spend(sim::kMillisecond);  // time for the tick's work
    pc.SetInterruptsEnabled(false);
    // The test requires exactly one wait. Without that count it would also pass if the filter had
    // not held up the start-up at all.
    ++me.waits;
    me.sawTaskRun = tsr.task.PhaseCounter != 0;
  }
};

TEST(Startup, NoTaskRunsBeforeTheProgramIsResident) {
  sim::Machine pc;
  std::string ini = test::ZorIni(20, 4, kLines, false);  // an LCD alone: the shortest start-up
  pc.Dos().Files().Put("ZOR.INI", ini);
  dev::FeLcd lcd(20, 4);
  pc.Uart(1).Attach(&lcd);
  TickAfterFreeingTheEnvironment filter;
  filter.dos = pc.GetVector(0x21);
  pc.SetVector(0x21, pc.EntryFor(&TickAfterFreeingTheEnvironment::Filter, &filter, 0));
  ASSERT_EQ(pc.Run<Zortsr>(""), 0);
  ASSERT_EQ(filter.waits, 1);
  EXPECT_FALSE(filter.sawTaskRun);
  Zortsr* tsr = pc.ResidentInstance<Zortsr>();
  ASSERT_NE(tsr, nullptr);
  EXPECT_TRUE(pc.InterruptsEnabled()) << "DOS returns to the parent with its flags";
  const uint32_t target = pc.Bios().Ticks() + 1;
  ASSERT_TRUE(pc.AdvanceUntil([&] { return pc.Bios().Ticks() >= target; }, sim::kSecond));
  // Exactly 1 also shows that the tick during the start-up was not counted and made up for later.
  EXPECT_EQ(tsr->task.PhaseCounter, 1) << "the first tick after residency runs the task";
}
