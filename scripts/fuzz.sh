#!/usr/bin/env bash
# A fuzzing campaign: builds the fuzz targets with clang (build/fuzz), runs every target for
# SECONDS in parallel (at most FUZZ_JOBS at a time, default all), each on a working copy of its
# seed corpus, and reports per target the executions, the rate, the coverage and the findings.
# Findings (crash-*, timeout-*, oom-*, leak-* inputs) land in build/fuzz/findings/NAME/, beside
# the inputs that took longer than 10 s (slow-unit-*, reported, not counted); a fixed fault's
# reproducer belongs in fuzz/regressions/NAME/, which the test command runs.
set -euo pipefail
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

# The targets that read the INI files get their dictionary.
ini_targets=" ini_engine zortsr_config quillet_config padcheck_config zorcfg_libraries config_agreement "

# The longest input worth trying, for the targets whose unit takes less than libFuzzer's own
# limit (4096 bytes, or the largest seed): longer inputs only cost time. The gamepad decoder
# keeps fewer than 18 bytes between two decodings (a whole packet is taken, bytes without a
# marker are dropped), so beyond its 26 bytes of masks and axis values an input is a series of
# receive-and-decode steps from a nearly empty buffer; 512 bytes hold seven steps of 63 bytes or
# two dozen whole packets, more than any state of the decoder needs.
# The readers of zor.ini (ZORTSR's loader, Quillet's and PADCHECK's) carry from line to line only
# the section they are in, the keys they have taken and a read buffer of 128 bytes; a line is cut
# at 255 characters. 1024 bytes hold the three sections with each of their 36 keys and a
# short value, or four lines of the longest kind: a longer file only repeats lines of kinds that
# a shorter one already has.
max_len_of() {
  case $1 in
    gamepad_decoder) echo 512 ;;
    zortsr_config | quillet_config | padcheck_config) echo 1024 ;;
  esac
}
targets=()
for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
jobs=${FUZZ_JOBS:-${#targets[@]}}
campaign=$build/campaign
rm -rf "$campaign" "$build/findings"
mkdir -p "$campaign" "$build/findings"

run_target() {
  local name=$1 work=$campaign/$1
  mkdir -p "$work/corpus" "$build/findings/$name"
  cp -r "fuzz/corpus/$name/." "$work/corpus/"
  local options=(-max_total_time="$seconds" -timeout=60 -print_final_stats=1
                 -artifact_prefix="$build/findings/$name/")
  [[ $ini_targets == *" $name "* ]] && options+=(-dict=fuzz/ini.dict)
  local max_len
  max_len=$(max_len_of "$name")
  [ -n "$max_len" ] && options+=(-max_len="$max_len")
  "$build/fuzz/fuzz_$name" "${options[@]}" "$work/corpus" >"$work/log" 2>&1 || true
}

running=0
for name in "${targets[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

# One line per target from libFuzzer's final statistics and the last status line.
printf '%-18s %12s %10s %8s %8s %9s %6s\n' target executions exec/s cov ft findings slow
total=0
for name in "${targets[@]}"; do
  log=$campaign/$name/log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  status=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")
  findings=$(find "$build/findings/$name" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$build/findings/$name" -type f -name 'slow-unit-*' | wc -l)
  total=$((total + findings))
  printf '%-18s %12s %10s %8s %8s %9s %6s\n' "$name" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" \
    "$findings" "$slow"
done
echo "findings in all: $total (in $build/findings; logs in $campaign/NAME/log)"
[ "$total" -eq 0 ]
