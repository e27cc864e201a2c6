# A private D-Bus session with gnome-keyring's Secret Service, its login collection unlocked.
start_dbus_keyring() {
  command -v dbus-daemon >/dev/null || { echo "test env: no dbus-daemon; D-Bus tests will skip"; return; }
  local info
  info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || {
    echo "test env: the D-Bus session did not start; D-Bus tests will skip"; return; }
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$info" | sed -n 1p)
  on_stop "kill $(echo "$info" | sed -n 2p)"
  export TIDEWELL_TEST_DBUS=1
  command -v gnome-keyring-daemon >/dev/null || { echo "test env: no gnome-keyring; keyring tests will skip"; return; }
  export TIDEWELL_TEST_KEYRING_PASSWORD="tidewell-test"
  local out
  out=$(printf '%s' "$TIDEWELL_TEST_KEYRING_PASSWORD" \
    | gnome-keyring-daemon --daemonize --unlock --components=secrets 2>"$TIDEWELL_TEST_ROOT/keyring.log")
  local pid
  pid=$(echo "$out" | sed -n 's/^GNOME_KEYRING_PID=//p')
  [ -n "$pid" ] && on_stop "kill $pid"
  if wait_for 10 secret-tool search --all tidewell-probe none; then
    export TIDEWELL_TEST_KEYRING=1
  else
    echo "test env: gnome-keyring did not answer; keyring tests will skip"
  fi
}
start_dbus_keyring
