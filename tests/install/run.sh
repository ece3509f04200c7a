#!/usr/bin/env bash
# Installs the built library into a fresh prefix and builds hosts against it: the example and the
# README's snippet through the CMake package (C++17), a one-file host and the snippet through
# pkg-config (C++20). Each host runs; the snippet's output shows a throw location inside the
# library, named from the source root.
set -euo pipefail
build=$1
source=$2
zelvan_test="installed package"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
prefix=$work
# The snippet reports a library exception on stderr; its first line is the throw location.
check_snippet_output() {
  grep -q '^Core/Interfaces/Property\.cpp([0-9]*): Throw in function ' "$1" \
    || fail "$1: no throw location named from the source root: $(head -n 1 "$1")"
}

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
[ -f "$prefix/share/doc/zelvan/LICENSE" ] || fail "the licence is not installed"
library=$(find "$prefix" -name 'libzelvan.so.*.*' | head -n 1)
if grep -a -q -F "$source/" "$library"; then fail "$library holds the source folder $source"; fi

# The README shows the snippet as it stands in its file, indented as a code block.
shown=$(sed 's/^./    &/' "$source/examples/snippet.cpp")
[[ "$(cat "$source/README.md")" == *"$shown"* ]] || fail "README.md does not show examples/snippet.cpp"

cmake -S "$source/examples" -B "$prefix/example-build" -DCMAKE_PREFIX_PATH="$prefix" \
  > "$prefix/configure.log"
cmake --build "$prefix/example-build" -j 4 > "$prefix/build.log"
"$prefix/example-build/zelvan_example" > "$prefix/example.out"
grep -q "IONotReadyException" "$prefix/example.out" || fail "the example did not report its failure"
"$prefix/example-build/zelvan_snippet" 2> "$prefix/snippet-cmake.err"
check_snippet_output "$prefix/snippet-cmake.err"

PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name zelvan.pc | head -n 1)")
export PKG_CONFIG_PATH
cflags=$(pkg-config --cflags zelvan)
libs=$(pkg-config --libs zelvan)
rpath=-Wl,-rpath,$(pkg-config --variable=libdir zelvan)
case " $cflags " in *" -std="*) fail "pkg-config sets the language level: $cflags" ;; esac
# The library's own symbols are all that it exports: its exceptions, standard and Boost wrapped
# ones too, are still caught by their classes and bases, and travel in an exception_ptr.
cat > "$prefix/host.cpp" <<'HOST'
#include <boost/exception_ptr.hpp>
#include <iostream>
#include <stdexcept>
#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/Property.h"
#include "Core/Interfaces/StackTrace.h"
static_assert(__cplusplus >= 202002L, "built as C++20");
using Zelvan::Core::Property;
template <class Caught, class Action>
bool Catches(Action action) {
  try {
    action();
  } catch (const Caught&) {
    return true;
  } catch (...) {
  }
  return false;
}
int main() {
  const auto wrongType = [] { Property("p", 1).GetString(); };
  const auto emptyName = [] { Property("p").AddNamed(Property("", 1)); };
  const auto rethrown = [&] {
    boost::exception_ptr thrown;
    try {
      wrongType();
    } catch (...) {
      thrown = boost::current_exception();
    }
    boost::rethrow_exception(thrown);
  };
  const bool caught = Catches<Zelvan::Core::WrongTypeIsRequested>(wrongType) &&
                      Catches<Zelvan::Exception>(wrongType) &&
                      Catches<boost::exception>(wrongType) &&
                      Catches<std::invalid_argument>(emptyName) &&
                      Catches<boost::exception>(emptyName) &&
                      Catches<Zelvan::Core::PropertyException>(rethrown);
  std::string text = Zelvan::GetCallStack();
  std::cout << text;
  return caught && text.find(" StackDebugInfo:") != std::string::npos ? 0 : 1;
}
HOST
# shellcheck disable=SC2086
c++ -std=c++20 "$prefix/host.cpp" -o "$prefix/host" $cflags $libs "$rpath"
"$prefix/host" > /dev/null
# shellcheck disable=SC2086
c++ -std=c++20 "$source/examples/snippet.cpp" -o "$prefix/snippet" $cflags $libs "$rpath"
"$prefix/snippet" 2> "$prefix/snippet-pkg-config.err"
check_snippet_output "$prefix/snippet-pkg-config.err"
echo "installed package: the CMake and pkg-config hosts built and ran"
