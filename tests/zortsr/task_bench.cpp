// How long one display phase and one input phase of the background task take on the simulated
// PC, with the LCD bytes each sends. Virtual time is what the PC would spend inside the tick.
#include <benchmark/benchmark.h>

#include "tests/zortsr/display_path.h"

namespace {

const std::string kLines[4] = {"B", "A", "TNN", "TSB"};

std::array<uint8_t, 32> Wave(int step) {
  std::array<uint8_t, 32> levels{};
  for (int band = 0; band < 32; ++band) levels[size_t(band)] = uint8_t((band + step) % 16);
  return levels;
}

// Runs display phases and reports their LCD bytes and their virtual duration.
void MeasureDisplayPhase(benchmark::State& state, test::DisplayPath& path) {
  uint64_t bytes = 0, phases = 0;
  sim::Nanos virtualTime = 0;
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (path.host->task.PhaseCounter != 0) {
      path.host->task.RunBackgroundTask();  // the other phase, and time for its bytes to go out
      path.pc.Advance(30 * sim::kMillisecond);
    }
    path.player.SetSpectrum(Wave(++step));  // a playing track: the analyser moves every phase
    path.player.SetTime(step / 18 % 60, step % 60);
    const uint64_t before = path.lcd.BytesReceived();
    const sim::Nanos start = path.pc.Now();
    state.ResumeTiming();
    path.host->task.RunBackgroundTask();
    state.PauseTiming();
    virtualTime += path.pc.Now() - start;
    path.pc.Advance(5 * sim::kMillisecond);
    bytes += path.lcd.BytesReceived() - before;
    ++phases;
    state.ResumeTiming();
  }
  state.counters["lcd_bytes_per_phase"] = double(bytes) / double(phases);
  state.counters["virtual_us_per_phase"] = double(virtualTime) / double(phases) / 1000.0;
}

void BM_DisplayPhase(benchmark::State& state) {
  test::DisplayPath path(20, 4, kLines, true);
  path.player.SetTrack("Band", "Title", "Album");
  path.player.SetBitRate(128);
  path.player.Show();
  path.Tick();
  MeasureDisplayPhase(state, path);
}

// The input phase with a gamepad packet waiting and the normal view's mapping to run.
void BM_InputPhase(benchmark::State& state) {
  test::DisplayPath path(20, 4, kLines, true);
  path.player.Show();
  path.Tick();
  const uint8_t packet[18] = {'J', 'O', 'Y', 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A};
  state.counters["packets_per_phase"] = 1;
  for (auto _ : state) {
    state.PauseTiming();
    path.host->task.RunBackgroundTask();  // the display phase before it
    path.pc.Uart(2).SendToUart(packet, sizeof packet);
    path.pc.Advance(30 * sim::kMillisecond);
    const sim::Nanos start = path.pc.Now();
    state.ResumeTiming();
    path.host->task.RunBackgroundTask();
    state.PauseTiming();
    state.counters["virtual_us_per_phase"] = double(path.pc.Now() - start) / 1000.0;
    state.ResumeTiming();
  }
}

BENCHMARK(BM_DisplayPhase)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_InputPhase)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
