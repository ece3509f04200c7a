#!/usr/bin/env bash
# Builds a host that adds the library with add_subdirectory() and BUILD_TESTING OFF. GoogleTest
# is made unfindable, so that configuring fails if the library still looks for it.
set -euo pipefail
source=$1
zelvan_test=subproject
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

cmake -S "$source/tests/install/subproject" -B "$work" -DZELVAN_SOURCE_DIR="$source" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON > "$work/configure.log" \
  || fail "configuring failed: $(cat "$work/configure.log")"
if cmake --build "$work" --target help | grep -q "ExportsTest"; then fail "the library's tests are built"; fi
cmake --build "$work" -j 4 --target subproject_host > "$work/build.log" \
  || fail "building failed: $(tail -n 20 "$work/build.log")"
"$work/subproject_host" 2> "$work/snippet.err" || fail "the host failed: $(cat "$work/snippet.err")"
echo "subproject: the host built and ran without the library's tests"
