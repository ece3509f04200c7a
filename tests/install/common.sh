# shellcheck shell=bash
# Sourced by the package tests after they set zelvan_test to their name: a fresh folder, $work,
# removed at exit, and fail(), which names the test.
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvan-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "${zelvan_test:?}: $*" >&2
  exit 1
}
