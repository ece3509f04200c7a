# Starts one X server for the whole run (tests of the keyboard hook need one) and stops it when
# the calling script exits. Sourced, not run.

zelvan_start_xvfb() {
  command -v Xvfb > /dev/null || return 0
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  # -noreset: without it the server resets when its last client leaves, and the next connection
  # can fail.
  Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp > /dev/null 2>&1 &
  ZELVAN_XVFB_PID=$!
  trap 'kill "$ZELVAN_XVFB_PID" 2> /dev/null || true; wait "$ZELVAN_XVFB_PID" 2> /dev/null || true' EXIT
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.05
  done
  export DISPLAY=":$n"
}
