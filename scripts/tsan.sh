#!/usr/bin/env bash
# The whole suite again, built with ThreadSanitizer. A report fails its test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# allocator_may_return_null: a block too large to have is null, as with the platform's allocator.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:exitcode=66:second_deadlock_stack=1:allocator_may_return_null=1:suppressions=$root/scripts/tsan.supp}
ZELVAN_BUILD_DIR=${ZELVAN_BUILD_DIR:-$root/build-tsan} bash "$root/scripts/test.sh" \
  -DZELVAN_SANITIZE=thread -DZELVAN_INSTALL_TEST=OFF "$@"
