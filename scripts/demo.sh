#!/usr/bin/env bash
# The demo: installs what is missing, builds the runner, prepares a drive C: with a configuration
# and three discs, and runs ZORTSR with the jukebox front end. On a terminal it is interactive;
# without one (standard output not a terminal) it runs a short scripted tour and prints LCD
# snapshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target zorpc >/dev/null
drive=${ZOR_DEMO_DRIVE:-$root/build/demo-c}
mkdir -p "$drive"
if [ -t 1 ]; then
  exec build/release/tools/zorpc --demo -C "$drive"
else
  exec build/release/tools/zorpc --demo -C "$drive" --script tools/demo/tour.zs
fi
