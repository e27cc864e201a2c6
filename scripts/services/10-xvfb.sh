# A private X server: one 1920x1080 monitor with XTEST, MIT-SHM, DAMAGE, XFIXES and RandR.
# -displayfd lets the server pick a free display, so several test runs can share a machine.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "test env: no Xvfb; X11 tests will skip"; return; }
  local fifo="$TIDEWELL_TEST_ROOT/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset +extension RANDR \
    3>"$fifo" >"$TIDEWELL_TEST_ROOT/xvfb.log" 2>&1 &
  local pid=$!
  on_stop "kill $pid"
  local n=""
  wait_for 10 test -s "$fifo" && n=$(head -n1 "$fifo")
  if [ -n "$n" ] && wait_for 10 xdpyinfo -display ":$n"; then
    export DISPLAY=":$n" TIDEWELL_TEST_X11=1
  else
    echo "test env: Xvfb did not start; X11 tests will skip"; cat "$TIDEWELL_TEST_ROOT/xvfb.log"
  fi
}
start_xvfb
