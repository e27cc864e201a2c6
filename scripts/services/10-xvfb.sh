# A private X server: one 1920x1080 monitor with XTEST, MIT-SHM, DAMAGE, XFIXES and RandR.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "test env: no Xvfb; X11 tests will skip"; return; }
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset +extension RANDR \
    >"$TIDEWELL_TEST_ROOT/xvfb.log" 2>&1 &
  local pid=$!
  on_stop "kill $pid"
  if wait_for 10 xdpyinfo -display ":$n"; then
    export DISPLAY=":$n" TIDEWELL_TEST_X11=1
  else
    echo "test env: Xvfb did not start; X11 tests will skip"; cat "$TIDEWELL_TEST_ROOT/xvfb.log"
  fi
}
start_xvfb
