#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target (clang) once over
# its seed corpus and its saved reproducers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)
run() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
# Warnings are errors here (and so in CI); a user's own build only shows them.
run build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_WERROR=ON
run build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZOR_SANITIZE=ON -DZOR_BENCHMARKS=OFF -DZOR_WERROR=ON
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOR_BENCHMARKS=OFF -DZOR_WERROR=ON >/dev/null
cmake --build build/fuzz --target fuzz_targets -j "$jobs"
ctest --test-dir build/fuzz -L fuzz --output-on-failure -j "$jobs"
