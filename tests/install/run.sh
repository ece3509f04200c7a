#!/usr/bin/env bash
# Installs the built library into a fresh prefix and builds two small hosts against it: the
# example through the CMake package, and a one-file host through pkg-config.
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zelvan-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"

cmake -S "$source/examples" -B "$prefix/example-build" -DCMAKE_PREFIX_PATH="$prefix" \
  > "$prefix/configure.log"
cmake --build "$prefix/example-build" -j 4 > "$prefix/build.log"
"$prefix/example-build/zelvan_example" > "$prefix/example.out"
grep -q "IONotReadyException" "$prefix/example.out"

pcdir=$(dirname "$(find "$prefix" -name zelvan.pc | head -n 1)")
cat > "$prefix/host.cpp" <<'HOST'
#include "Core/Interfaces/StackTrace.h"
#include <iostream>
int main() {
  std::string text = Zelvan::GetCallStack();
  std::cout << text;
  return text.find(" StackDebugInfo:") == std::string::npos;
}
HOST
# shellcheck disable=SC2046
c++ "$prefix/host.cpp" -o "$prefix/host" $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs zelvan) \
  -Wl,-rpath,"$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir zelvan)"
"$prefix/host" > /dev/null
echo "installed package: both hosts built and ran"
