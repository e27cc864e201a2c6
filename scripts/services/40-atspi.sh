# The accessibility (AT-SPI) bus on the test D-Bus session, with its registry, so that menus
# and focused fields of test applications can be read.
start_atspi() {
  [ -n "${TIDEWELL_TEST_DBUS:-}" ] || { echo "test env: no D-Bus session; AT-SPI tests will skip"; return; }
  local launcher=/usr/libexec/at-spi-bus-launcher registry=/usr/libexec/at-spi2-registryd
  [ -x "$launcher" ] || { echo "test env: no at-spi-bus-launcher; AT-SPI tests will skip"; return; }
  "$launcher" --launch-immediately >"$TIDEWELL_TEST_ROOT/atspi.log" 2>&1 &
  on_stop "kill $!"
  local address=""
  atspi_address() {
    address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')
    [ -n "$address" ]
  }
  if ! wait_for 10 atspi_address || ! atspi_address; then
    echo "test env: the AT-SPI bus did not answer; AT-SPI tests will skip"; return
  fi
  # The registry normally starts on demand; start it now so the first test does not wait.
  if [ -x "$registry" ] && ! dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry \
      /org/a11y/atspi/accessible/root org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; then
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" AT_SPI_BUS_ADDRESS="$address" \
      "$registry" >>"$TIDEWELL_TEST_ROOT/atspi.log" 2>&1 &
    on_stop "kill $!"
  fi
  if wait_for 10 dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry \
      /org/a11y/atspi/accessible/root org.freedesktop.DBus.Peer.Ping; then
    export TIDEWELL_TEST_ATSPI=1
  else
    echo "test env: the AT-SPI registry did not answer; AT-SPI tests will skip"; cat "$TIDEWELL_TEST_ROOT/atspi.log"
  fi
}
start_atspi
