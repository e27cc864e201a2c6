# A private headless GNOME desktop: mutter with two small virtual monitors (side by side), in a
# D-Bus session and runtime folder of its own, with PipeWire for its screen casts and a keyring
# of its own for a host that runs there. The host's tests point a program at it through
# TIDEWELL_TEST_GNOME_BUS, TIDEWELL_TEST_GNOME_RUNTIME and TIDEWELL_TEST_GNOME_WAYLAND.
start_gnome() {
  local tool
  for tool in mutter pipewire wireplumber dbus-daemon gdbus; do
    command -v "$tool" >/dev/null || { echo "test env: no $tool; GNOME tests will skip"; return; }
  done
  local dir="$TIDEWELL_TEST_ROOT/gnome"
  local run="$dir/run"
  mkdir -p "$run" "$dir/home"
  chmod 700 "$run"
  local info bus
  info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || {
    echo "test env: the GNOME D-Bus session did not start; GNOME tests will skip"; return; }
  bus=$(echo "$info" | sed -n 1p)
  on_stop "kill $(echo "$info" | sed -n 2p)"
  # Everything of this desktop sees only its own bus, runtime folder and home.
  local -a desktop=(env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER DBUS_SESSION_BUS_ADDRESS="$bus"
    XDG_RUNTIME_DIR="$run" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config"
    XDG_DATA_HOME="$dir/home/.local/share" XDG_CACHE_HOME="$dir/home/.cache"
    XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME)
  "${desktop[@]}" pipewire >"$dir/pipewire.log" 2>&1 &
  on_stop "kill $!"
  wait_for 10 test -S "$run/pipewire-0" || {
    echo "test env: PipeWire did not start; GNOME tests will skip"; tail -n 20 "$dir/pipewire.log"; return; }
  "${desktop[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
  on_stop "kill $!"
  "${desktop[@]}" mutter --headless --wayland --no-x11 --wayland-display tidewell-gnome \
    --virtual-monitor 640x480 --virtual-monitor 480x360 >"$dir/mutter.log" 2>&1 &
  on_stop "kill $!"
  if ! wait_for 20 test -S "$run/tidewell-gnome" ||
     ! wait_for 20 "${desktop[@]}" gdbus introspect --session --dest org.gnome.Mutter.ScreenCast \
       --object-path /org/gnome/Mutter/ScreenCast; then
    echo "test env: mutter did not start; GNOME tests will skip"; tail -n 20 "$dir/mutter.log"; return
  fi
  if command -v gnome-keyring-daemon >/dev/null; then
    local out pid
    out=$(printf '%s' "${TIDEWELL_TEST_KEYRING_PASSWORD:-tidewell-test}" | "${desktop[@]}" \
      gnome-keyring-daemon --daemonize --unlock --components=secrets 2>"$dir/keyring.log")
    pid=$(echo "$out" | sed -n 's/^GNOME_KEYRING_PID=//p')
    [ -n "$pid" ] && on_stop "kill $pid"
  fi
  export TIDEWELL_TEST_GNOME=1 TIDEWELL_TEST_GNOME_BUS="$bus" TIDEWELL_TEST_GNOME_RUNTIME="$run" \
    TIDEWELL_TEST_GNOME_WAYLAND=tidewell-gnome
}
start_gnome
