#pragma once
// A playback stream in the voice format on one chosen sink. Buffers count as finished once the
// server has read them from the stream (the timing read index passes their end), checked every
// 10 ms while something is scheduled.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "linux/common/audio/pulse_connection.h"
#include "core/platform/audio_output.h"

namespace tidewell::common {

class PulseOutput : public AudioOutput {
public:
    PulseOutput(std::shared_ptr<PulseConnection> connection, std::string streamName);
    ~PulseOutput() override;

    bool running() const override;
    bool start(AudioDeviceId device) override;
    std::optional<AudioDeviceId> currentDevice() const override;
    void schedule(std::vector<float> samples, std::function<void()> done) override;
    void stop() override;

    // The stream's latency as the server reports it (buffered plus sink latency), for benchmarks.
    std::optional<double> latencySeconds() const;

private:
    struct Pending {
        std::uint64_t end = 0;  // write position after the buffer, in bytes
        std::function<void()> done;
    };

    void stopLocked();
    void checkFinished();  // loop thread
    void armTimer();       // lock held

    std::shared_ptr<PulseConnection> connection_;
    std::string streamName_;
    pa_stream* stream_ = nullptr;
    pa_time_event* timer_ = nullptr;
    pa_operation* timing_ = nullptr;
    std::uint64_t written_ = 0;
    std::deque<Pending> pending_;
};

}  // namespace tidewell::common
