# A private headless KDE desktop: kwin_wayland rendering two small virtual outputs, in a D-Bus
# session, runtime folder and home of its own, with PipeWire for its screen casts. The installed
# kwin_wayland carries a file capability that a sandbox may refuse to execute, so a private copy
# without it runs. The protocols KWin keeps for trusted programs (fake input, screencast) are
# open to every client of this desktop. The host's tests point a program at it through
# TIDEWELL_TEST_KDE_BUS, TIDEWELL_TEST_KDE_RUNTIME and TIDEWELL_TEST_KDE_WAYLAND.
start_kde() {
  local tool
  for tool in kwin_wayland weston-info pipewire wireplumber dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "test env: no $tool; KDE tests will skip"; return; }
  done
  local dir="$TIDEWELL_TEST_ROOT/kde"
  local run="$dir/run"
  mkdir -p "$run" "$dir/home"
  chmod 700 "$run"
  cp "$(command -v kwin_wayland)" "$dir/kwin_wayland" || {
    echo "test env: kwin_wayland could not be copied; KDE tests will skip"; return; }
  local info bus
  info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || {
    echo "test env: the KDE D-Bus session did not start; KDE tests will skip"; return; }
  bus=$(echo "$info" | sed -n 1p)
  on_stop "kill $(echo "$info" | sed -n 2p)"
  local -a desktop=(env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER -u QT_QPA_PLATFORM
    DBUS_SESSION_BUS_ADDRESS="$bus" XDG_RUNTIME_DIR="$run" HOME="$dir/home"
    XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share"
    XDG_CACHE_HOME="$dir/home/.cache" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)
  "${desktop[@]}" pipewire >"$dir/pipewire.log" 2>&1 &
  on_stop "kill $!"
  wait_for 10 test -S "$run/pipewire-0" || {
    echo "test env: PipeWire did not start; KDE tests will skip"; tail -n 20 "$dir/pipewire.log"; return; }
  "${desktop[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
  on_stop "kill $!"
  # No lock screen, global shortcuts or activities: nothing a test drives, and each costs CPU.
  "${desktop[@]}" "$dir/kwin_wayland" --virtual --output-count 2 --width 640 --height 480 \
    --socket tidewell-kde --no-lockscreen --no-global-shortcuts --no-kactivities \
    >"$dir/kwin.log" 2>&1 &
  # KWin writes its settings on the way out: wait, so the test root is removed after it.
  on_stop "kill $!; wait $!"
  if ! wait_for 20 test -S "$run/tidewell-kde" ||
     ! wait_for 20 "${desktop[@]}" WAYLAND_DISPLAY=tidewell-kde weston-info >/dev/null 2>&1; then
    echo "test env: kwin_wayland did not start; KDE tests will skip"; tail -n 20 "$dir/kwin.log"; return
  fi
  export TIDEWELL_TEST_KDE=1 TIDEWELL_TEST_KDE_BUS="$bus" TIDEWELL_TEST_KDE_RUNTIME="$run" \
    TIDEWELL_TEST_KDE_WAYLAND=tidewell-kde
}
start_kde
