#!/usr/bin/env bash
# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer. Every
# finding fails the test that made it; scripts/ubsan.supp names the one report tolerated.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
# The caller's own options come last and may override these.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ZELVAN_BUILD_DIR=${ZELVAN_BUILD_DIR:-$root/build-asan} bash "$root/scripts/test.sh" \
  -DZELVAN_SANITIZE=address,undefined -DZELVAN_INSTALL_TEST=OFF "$@"
