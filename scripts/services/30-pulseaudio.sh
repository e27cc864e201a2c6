# A private PulseAudio sound server: null sinks A (the default output, whose monitor carries the
# system audio) and B, and a 48 kHz mono pipe source as the default input, fed by tests through
# the FIFO in TIDEWELL_TEST_PULSE_MIC_FIFO. Works as root too (no system mode, no session bus).
start_pulseaudio() {
  command -v pulseaudio >/dev/null && command -v pactl >/dev/null || {
    echo "test env: no pulseaudio/pactl; sound tests will skip"; return; }
  local dir="$TIDEWELL_TEST_ROOT/pulse"
  mkdir -p "$dir/state"
  local socket="$XDG_RUNTIME_DIR/tidewell-pulse.socket"
  local fifo="$dir/mic.fifo"
  cat >"$dir/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$socket
load-module module-null-sink sink_name=A sink_properties=device.description=Tidewell-A
load-module module-null-sink sink_name=B sink_properties=device.description=Tidewell-B
load-module module-pipe-source source_name=tidewell_mic file=$fifo format=float32le rate=48000 channels=1 source_properties=device.description=Tidewell-Microphone
set-default-sink A
set-default-source tidewell_mic
PA
  PULSE_RUNTIME_PATH="$dir" PULSE_STATE_PATH="$dir/state" \
    pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
      --use-pid-file=no --system=no --realtime=no --high-priority=no \
      --log-target=file:"$dir/server.log" >/dev/null 2>&1 &
  local pid=$!
  on_stop "kill $pid"
  if wait_for 10 env PULSE_SERVER="unix:$socket" pactl info; then
    export PULSE_SERVER="unix:$socket" TIDEWELL_TEST_PULSE=1 TIDEWELL_TEST_PULSE_MIC_FIFO="$fifo"
  else
    echo "test env: PulseAudio did not start; sound tests will skip"; tail -n 20 "$dir/server.log"
  fi
}
start_pulseaudio
