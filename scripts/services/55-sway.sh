# A private headless sway desktop (wlroots) with two small outputs side by side, in a runtime
# folder of its own. sway refuses to run as root, so under root it runs as nobody in a folder
# that user owns; root's clients may still use its socket. The host's tests point a program at
# it through TIDEWELL_TEST_SWAY_RUNTIME, TIDEWELL_TEST_SWAY_WAYLAND (the socket's full path) and
# TIDEWELL_TEST_SWAYSOCK (its IPC socket).
start_sway() {
  command -v sway >/dev/null && command -v swaymsg >/dev/null || {
    echo "test env: no sway; wlroots tests will skip"; return; }
  # Outside the test root, which only root may enter.
  local dir
  dir=$(mktemp -d /tmp/tidewell-sway.XXXXXX) || return
  on_stop "rm -rf $dir"
  local run="$dir/run"
  mkdir -p "$run"
  chmod 700 "$run"
  cat >"$dir/config" <<SWAY
xwayland disable
default_border none
output HEADLESS-1 resolution 640x480 position 0 0
SWAY
  local -a as=()
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "test env: no setpriv to run sway unprivileged; wlroots tests will skip"; return; }
    chown -R 65534:65534 "$dir"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$run" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 "${as[@]}" sway -c "$dir/config" \
    >"$dir/sway.log" 2>&1 &
  on_stop "kill $!"
  local ipc="" socket=""
  if wait_for 20 compgen -G "$run/sway-ipc.*.sock"; then
    ipc=$(compgen -G "$run/sway-ipc.*.sock" | head -n1)
    socket=$(compgen -G "$run/wayland-*" | grep -v '\.lock$' | head -n1)
  fi
  if [ -z "$ipc" ] || [ -z "$socket" ] || ! wait_for 10 swaymsg -s "$ipc" -t get_version ||
     ! swaymsg -s "$ipc" create_output >/dev/null ||
     ! wait_for 10 swaymsg -s "$ipc" output HEADLESS-2 resolution 480x360 position 640 0; then
    echo "test env: sway did not start; wlroots tests will skip"; tail -n 20 "$dir/sway.log"; return
  fi
  export TIDEWELL_TEST_SWAY=1 TIDEWELL_TEST_SWAY_RUNTIME="$run" TIDEWELL_TEST_SWAY_WAYLAND="$socket" \
    TIDEWELL_TEST_SWAYSOCK="$ipc"
}
start_sway
