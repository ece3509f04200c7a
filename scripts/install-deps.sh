#!/usr/bin/env bash
# Installs the Debian packages the library, its tests, benchmarks and fuzz targets need.
# Idempotent: only missing packages are installed, and the package lists are refreshed only then.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libboost-dev libboost-filesystem-dev libboost-system-dev libboost-chrono-dev
  rapidjson-dev libutfcpp-dev libgoogle-glog-dev
  libglib2.0-dev libx11-dev libxi-dev libxtst-dev xvfb
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  libssl-dev nlohmann-json3-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
