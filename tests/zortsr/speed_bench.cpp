// How fast the simulated PC runs a long scenario: ZORTSR resident with its LCD and gamepad, the
// player in the foreground playing for a minute of virtual time, then stopped from the gamepad.
// The counter virtual_per_host says how many seconds of virtual time pass per second of host time.
// A second benchmark starts ZORTSR on a reset machine again and again, as a fuzz target does.
#include <benchmark/benchmark.h>

#include <chrono>

#include "devices/gamepad_adapter.h"
#include "devices/lcd_double.h"
#include "devices/player_program.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "tests/zortsr/display_path.h"
#include "tests/zortsr/sample_disc.h"
#include "zortsr/zortsr.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

constexpr sim::Nanos kPlaying = 60 * kSecond;

void BM_ZortsrWithThePlayer(benchmark::State& state) {
  double virtualSeconds = 0, hostSeconds = 0;
  for (auto _ : state) {
    sim::Machine pc;
    dev::FeLcd lcd{20, 4};
    dev::GamepadAdapter pad(pc.Uart(2));
    pc.Dos().Files().Put("ZOR.INI", test::ZorIni(20, 4, test::kSampleLines, true));
    pc.Uart(1).Attach(&lcd);
    pc.Uart(2).Attach(&pad);
    if (pc.Run<Zortsr>("") != 0) state.SkipWithError("ZORTSR did not start");
    dev::PlayerProgram& player = pc.Begin<dev::PlayerProgram>("");
    player.disc = test::SampleDisc();
    const sim::Nanos start = pc.Now();
    pc.Schedule(start + kPlaying, [&] { pad.Press(dev::PadButton::kStop); });
    pc.Schedule(start + kPlaying + 100 * kMillisecond, [&] { pad.Release(dev::PadButton::kStop); });
    const auto hostStart = std::chrono::steady_clock::now();
    pc.Call([&] { player.Main(); });
    const std::chrono::duration<double> host = std::chrono::steady_clock::now() - hostStart;
    if (pc.Running()) state.SkipWithError("the player did not quit");
    virtualSeconds += double(pc.Now() - start) / double(kSecond);
    hostSeconds += host.count();
  }
  state.counters["virtual_per_host"] = virtualSeconds / hostSeconds;
}

BENCHMARK(BM_ZortsrWithThePlayer)->Unit(benchmark::kMillisecond)->Iterations(3);

// Whole-program inputs as a fuzz target runs them: the machine reset to power-on, a zor.ini put on
// drive C:, ZORTSR started and made resident, with the LCD only (argument 0) or with the gamepad
// too (1), whose start command is paced by timer ticks. The counter inputs_per_second is the host
// rate.
void BM_ResetAndStartZortsr(benchmark::State& state) {
  sim::Machine pc;
  dev::FeLcd lcd{20, 4};
  dev::GamepadAdapter pad(pc.Uart(2));
  pc.Uart(1).Attach(&lcd);
  pc.Uart(2).Attach(&pad);
  sim::Nanos startUp = 0;
  for (auto _ : state) {
    pc.Reset();
    pc.Dos().Files().Put("ZOR.INI", test::ZorIni(20, 4, test::kSampleLines, state.range(0) != 0));
    if (pc.Run<Zortsr>("") != 0) state.SkipWithError("ZORTSR did not start");
    startUp += pc.Now();
  }
  state.counters["inputs_per_second"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["virtual_ms_per_start"] =
      double(startUp) / double(state.iterations()) / double(kMillisecond);
}

BENCHMARK(BM_ResetAndStartZortsr)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
