#!/usr/bin/env bash
# Installs what is missing, builds and installs the library into build/prefix, then builds the
# example host against the installed package and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build=${ZELVAN_BUILD_DIR:-$root/build}
prefix=$build/prefix
cmake -S "$root" -B "$build"
cmake --build "$build" -j "$(nproc)" --target zelvan
cmake --install "$build" --prefix "$prefix" > /dev/null
cmake -S "$root/examples" -B "$build/example" -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$build/example" -j "$(nproc)"
"$build/example/zelvan_example"
