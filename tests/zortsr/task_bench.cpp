// How long one display phase and one input phase of the background task take on the simulated
// PC, with the LCD bytes each sends. Virtual time is what the PC would spend inside the tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "devices/gamepad_adapter.h"
#include "devices/player_program.h"
#include "pc/bios_data.h"
#include "pc/sim/bios.h"
#include "tests/zortsr/display_path.h"
#include "zortsr/zortsr.h"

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

// A foreground program that counts how often it can poll the tick count in ten seconds of
// playback, with ZORTSR resident on a 40x4 LCD (band, album, a spectrum line, time with a small
// analyser and the bit rate) or without it. The CPU time ZORTSR takes is what the count loses.
struct PlaybackRun {
  uint64_t polls = 0;
  uint32_t ticks = 0;
  uint32_t ticksDue = 0;
};

PlaybackRun Playback(bool resident) {
  // The count is of loop turns and the loop ends on the clock alone: no turn may be skipped.
  sim::MachineOptions options;
  options.fastForwardPolling = false;
  sim::Machine pc(options);
  dev::FeLcd lcd(40, 4);
  pc.Uart(1).Attach(&lcd);
  const std::string lines[4] = {"B", "A", "S", "TSB"};
  pc.Dos().Files().Put("ZOR.INI", test::ZorIni(40, 4, lines));
  if (resident) pc.Run<Zortsr>("");
  dev::PlayerScreenDouble player(pc);
  player.SetTrack("Band", "Title", "Album");
  player.SetBitRate(128);
  player.Show();
  const sim::Nanos start = pc.Now() + sim::kSecond;
  for (int step = 0; step < 11 * 20; ++step) {  // the analyser moves every 50 ms
    pc.Schedule(start - sim::kSecond + sim::Nanos(step) * 50 * sim::kMillisecond, [&player, step] {
      player.SetSpectrum(Wave(step));
      player.SetTime(0, step / 20 % 60);
    });
  }
  PlaybackRun run;
  pc.Advance(start - pc.Now());
  const uint32_t firstTick = pc.Bios().Ticks();
  pc.Begin<test::DisplayHost>("");
  pc.Call([&] {
    while (pc.Now() < start + 10 * sim::kSecond) {
      PcPeekByte(kBiosDataSegment, kBdaTickCount);
      ++run.polls;
    }
  });
  pc.End();
  run.ticks = pc.Bios().Ticks() - firstTick;
  run.ticksDue = uint32_t(double(10 * sim::kSecond) / 54925400.0);
  return run;
}

void BM_PlaybackForegroundCpu(benchmark::State& state) {
  PlaybackRun with, without;
  for (auto _ : state) {
    without = Playback(false);
    with = Playback(true);
  }
  state.counters["foreground_cpu_lost_percent"] =
      100.0 * (1.0 - double(with.polls) / double(without.polls));
  state.counters["ticks_counted"] = with.ticks;
  state.counters["ticks_due"] = with.ticksDue;
}

// The player on a 40x4 LCD with a spectrum line, and forty presses of Previous and Next Track
// at every phase of the tick: the time from a packet's last byte at COM2 to the player reading
// its keystroke, and to the keystroke entering the BIOS keyboard buffer, in ticks.
void BM_GamepadLatency40x4(benchmark::State& state) {
  double worst = 0, total = 0, worstPush = 0;
  size_t presses = 0, keys = 0;
  for (auto _ : state) {
    sim::Machine pc;
    dev::FeLcd lcd(40, 4);
    dev::GamepadAdapter pad(pc.Uart(2));
    pc.Uart(1).Attach(&lcd);
    pc.Uart(2).Attach(&pad);
    const std::string lines[4] = {"B", "A", "S", "TSB"};
    pc.Dos().Files().Put("ZOR.INI", test::ZorIni(40, 4, lines, true));
    pc.Run<Zortsr>("");
    std::vector<dev::PlayerProgram::Received> received;
    dev::PlayerProgram& player = pc.Begin<dev::PlayerProgram>("");
    player.disc.band = "Band";
    player.disc.album = "Album";
    player.disc.directory = "C:\\MUSIC";
    for (int i = 0; i < 30; ++i) player.disc.tracks.push_back({"Track", 300, 128});
    player.startTrack = 15;
    player.keyLog = &received;
    const sim::Nanos start = pc.Now() + sim::kSecond;
    std::vector<sim::Nanos> arrivals;
    for (int i = 0; i < 40; ++i) {
      const sim::Nanos at =
          start + sim::Nanos(i) * 400 * sim::kMillisecond + i * 3 * sim::kMillisecond;
      const dev::PadButton button =
          i % 2 == 0 ? dev::PadButton::kNextTrack : dev::PadButton::kPrevTrack;
      pc.Schedule(at, [&pad, button] { pad.Press(button); });
      pc.Schedule(at + 150 * sim::kMillisecond, [&pad, button] { pad.Release(button); });
      arrivals.push_back(at + 18 * pc.Uart(2).CharacterTime());
    }
    // When the keystroke enters the BIOS keyboard buffer: the tail pointer moves.
    std::vector<sim::Nanos> pushed(arrivals.size(), 0);
    const uint32_t tailAddress = uint32_t(kBiosDataSegment) * 16 + kBdaKeyTail;
    std::function<void(size_t, uint16_t)> watch = [&](size_t i, uint16_t tail) {
      if (pc.ReadWord(tailAddress) != tail) {
        pushed[i] = pc.Now();
      } else if (pc.Now() < arrivals[i] + 4 * pc.Bios().TickTime(1)) {
        pc.ScheduleAfter(100 * sim::kMicrosecond, [&watch, i, tail] { watch(i, tail); });
      }
    };
    for (size_t i = 0; i < arrivals.size(); ++i) {
      pc.Schedule(arrivals[i], [&, i] { watch(i, pc.ReadWord(tailAddress)); });
    }
    const sim::Nanos stopAt = start + 41 * 400 * sim::kMillisecond;
    pc.Schedule(stopAt, [&pad] { pad.Press(dev::PadButton::kStop); });
    pc.Call([&] { player.Main(); });
    const double tick = double(pc.Bios().TickTime(1));
    for (size_t i = 0; i < arrivals.size() && i < received.size(); ++i) {
      const double latency = double(received[i].when - arrivals[i]) / tick;
      worst = std::max(worst, latency);
      total += latency;
      if (pushed[i] != 0) worstPush = std::max(worstPush, double(pushed[i] - arrivals[i]) / tick);
    }
    presses += arrivals.size();
    keys += received.size();
  }
  state.counters["worst_latency_ticks"] = worst;  // to the player's reading of the keystroke
  state.counters["worst_to_keyboard_buffer_ticks"] = worstPush;
  state.counters["mean_latency_ticks"] = total / double(presses);
  state.counters["keys_per_press"] = double(keys - 1) / double(presses);  // the last is Stop
}

BENCHMARK(BM_DisplayPhase)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_InputPhase)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PlaybackForegroundCpu)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GamepadLatency40x4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
