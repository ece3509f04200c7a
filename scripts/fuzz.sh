#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly over a copy of its seed corpus.
# Each target runs for the seconds in fuzz/<name>.seconds (20 without one); FUZZ_SECONDS, when
# set, overrides them all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

# A sanitizer finding ends the run as a crash; scripts/ubsan.supp names the one report tolerated.
# The caller's own options come last and may override these.
export ASAN_OPTIONS="halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

build=${ZELVAN_BUILD_DIR:-$root/build-fuzz}
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZELVAN_FUZZ=ON -DZELVAN_TESTS=OFF -DZELVAN_WERROR="$werror" "$@"
cmake --build "$build" -j "$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvan-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
count=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  mkdir -p "$work/$name"
  if [ -d "$root/fuzz/corpus/$name" ]; then cp -r "$root/fuzz/corpus/$name/." "$work/$name/"; fi
  seconds=20
  if [ -f "$root/fuzz/$name.seconds" ]; then seconds=$(cat "$root/fuzz/$name.seconds"); fi
  seconds=${FUZZ_SECONDS:-$seconds}
  echo "fuzzing $name for $seconds s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$work/$name" \
    > "$work/$name.log" 2>&1 || { cat "$work/$name.log"; exit 1; }
  tail -n 3 "$work/$name.log"
  count=$((count + 1))
done
echo "fuzz targets run: $count"
