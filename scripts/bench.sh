#!/usr/bin/env bash
# Builds the benchmarks (optimised, with debug information) and runs each of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build=${ZELVAN_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BENCH=ON \
  -DZELVAN_TESTS=OFF "$@"
cmake --build "$build" -j "$(nproc)"
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== ${program##*/}"
  "$program" --benchmark_counters_tabular=true
done
