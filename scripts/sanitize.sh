#!/usr/bin/env bash
# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ZELVAN_BUILD_DIR=${ZELVAN_BUILD_DIR:-$root/build-asan} bash "$root/scripts/test.sh" \
  -DZELVAN_SANITIZE=address,undefined -DZELVAN_INSTALL_TEST=OFF "$@"
