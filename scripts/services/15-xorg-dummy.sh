# A second, private X server with two RandR monitors: Xorg with the dummy driver (Xvfb cannot
# split its screen). One 3200x1080 output split into TidewellA (1920x1080+0+0, on DUMMY0) and
# TidewellB (1280x1080+1920+0, no output). Exports TIDEWELL_TEST_XORG_DISPLAY; DISPLAY (Xvfb)
# is left alone. Needs root (Xorg with a config file of our own) and xserver-xorg-video-dummy.
start_xorg_dummy() {
  local here conf fifo
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  conf="$here/xorg-dummy.conf"
  command -v Xorg >/dev/null && command -v xrandr >/dev/null \
    || { echo "test env: no Xorg or xrandr; two-monitor tests will skip"; return; }
  [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] \
    || { echo "test env: no Xorg dummy driver (xserver-xorg-video-dummy); two-monitor tests will skip"; return; }
  [ "$(id -u)" -eq 0 ] || { echo "test env: Xorg with a private config needs root; two-monitor tests will skip"; return; }
  fifo="$TIDEWELL_TEST_ROOT/xorg.display"
  Xorg -config "$conf" -configdir "$TIDEWELL_TEST_ROOT" -logfile "$TIDEWELL_TEST_ROOT/xorg.log" \
    -noreset -nolisten tcp -novtswitch -sharevts -displayfd 3 \
    3>"$fifo" >"$TIDEWELL_TEST_ROOT/xorg.out" 2>&1 &
  local pid=$! n=""
  on_stop "kill $pid"
  wait_for 15 test -s "$fifo" && n=$(head -n1 "$fifo")
  if [ -z "$n" ] || ! wait_for 10 xdpyinfo -display ":$n"; then
    echo "test env: Xorg (dummy) did not start; two-monitor tests will skip"; tail -5 "$TIDEWELL_TEST_ROOT/xorg.out"
    return
  fi
  local d=":$n"
  # 3200x1080 at 60 Hz, reduced blanking: 3360 x 1111 total, 224 MHz.
  if xrandr -d "$d" --newmode 3200x1080 224.00 3200 3248 3280 3360 1080 1083 1088 1111 +hsync -vsync \
    && xrandr -d "$d" --addmode DUMMY0 3200x1080 \
    && xrandr -d "$d" --output DUMMY0 --mode 3200x1080 --primary \
    && xrandr -d "$d" --setmonitor TidewellA 1920/508x1080/286+0+0 DUMMY0 >/dev/null \
    && xrandr -d "$d" --setmonitor TidewellB 1280/339x1080/286+1920+0 none >/dev/null; then
    export TIDEWELL_TEST_XORG_DISPLAY="$d"
  else
    echo "test env: could not split the Xorg (dummy) screen into two monitors; two-monitor tests will skip"
  fi
}
start_xorg_dummy
