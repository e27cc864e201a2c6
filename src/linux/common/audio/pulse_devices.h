#pragma once
// The sinks and the default output, kept up to date from the server's events on the loop
// thread, so that reading them (on every intercom chunk) costs a lock and a copy.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "linux/common/audio/pulse_connection.h"
#include "core/platform/audio_devices.h"

namespace tidewell::common {

// What a sink is, from what the server says of it: speakers and headphones are hardware (or
// carry a device API, as PipeWire's do); null, remap, combine and other filter sinks are not.
AudioSink describeSink(const pa_sink_info& info);

class PulseDevices : public AudioDevices {
public:
    // Reads the current state before returning.
    explicit PulseDevices(std::shared_ptr<PulseConnection> connection);
    ~PulseDevices() override;

    std::vector<AudioSink> sinks() const override;
    std::optional<AudioSink> defaultOutput() const override;

private:
    struct State;
    bool answering() const;  // the server is still connected
    // Starts reading the default sink and the sink list (lock held).
    std::pair<pa_operation*, pa_operation*> read();

    std::shared_ptr<PulseConnection> connection_;
    std::shared_ptr<State> state_;
    int listener_ = 0;
    PendingOperations operations_;
};

}  // namespace tidewell::common
