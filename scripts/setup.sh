#!/usr/bin/env bash
# Prepares a Debian machine for building: installs what is missing with apt-get.
set -euo pipefail
packages=(g++ g++-multilib cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev python3
          libncurses-dev clang-format tmux binutils dosbox
          clang libfuzzer-14-dev)  # the fuzz targets
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" </dev/null
fi
