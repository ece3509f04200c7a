#!/usr/bin/env bash
# Installs what is missing, builds the library and its tests, and runs the whole suite.
# Extra arguments go to CMake's configure step; ZELVAN_BUILD_DIR chooses the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build=${ZELVAN_BUILD_DIR:-$root/build}
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake -S "$root" -B "$build" -DZELVAN_WERROR="$werror" "$@"
cmake --build "$build" -j "$(nproc)"

# shellcheck source=lib/xvfb.sh
source "$root/scripts/lib/xvfb.sh"
zelvan_start_xvfb
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
