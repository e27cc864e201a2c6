#include "linux/common/audio/pulse_output.h"

#include <pulse/rtclock.h>

#include <string>

#include "core/sound/voice_format.h"

namespace tidewell::common {
namespace {

constexpr pa_usec_t checkInterval = 10 * PA_USEC_PER_MSEC;
constexpr pa_usec_t targetLatency = 40 * PA_USEC_PER_MSEC;

const pa_sample_spec voiceSpec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(voice::sampleRate), 1};

void signalConnection(pa_stream*, void* connection) {
    static_cast<PulseConnection*>(connection)->signal();
}

}  // namespace

PulseOutput::PulseOutput(std::shared_ptr<PulseConnection> connection, std::string streamName)
    : connection_(std::move(connection)), streamName_(std::move(streamName)) {}

PulseOutput::~PulseOutput() { stop(); }

bool PulseOutput::running() const {
    PulseConnection::Lock lock(*connection_);
    return stream_ != nullptr;
}

bool PulseOutput::start(AudioDeviceId device) {
    PulseConnection::Lock lock(*connection_);
    stopLocked();
    if (device == 0 || !connection_->ready()) return false;
    stream_ = pa_stream_new(connection_->context(), streamName_.c_str(), &voiceSpec, nullptr);
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_, signalConnection, connection_.get());

    // Start as soon as one sample is there, and pause rather than skip when the network is late.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatency, &voiceSpec));
    attributes.prebuf = static_cast<std::uint32_t>(voice::bytesPerSample);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const std::string sink = std::to_string(sinkIndexOf(device));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, sink.c_str(), &attributes, flags, nullptr, nullptr) < 0 ||
        !connection_->awaitReady(stream_)) {
        stopLocked();
        return false;
    }
    return true;
}

std::optional<AudioDeviceId> PulseOutput::currentDevice() const {
    PulseConnection::Lock lock(*connection_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return std::nullopt;
    const std::uint32_t index = pa_stream_get_device_index(stream_);
    if (index == PA_INVALID_INDEX) return std::nullopt;
    return deviceIdOf(index);
}

void PulseOutput::schedule(std::vector<float> samples, std::function<void()> done) {
    PulseConnection::Lock lock(*connection_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY || samples.empty()) return;
    const std::size_t bytes = samples.size() * sizeof(float);
    if (pa_stream_write(stream_, samples.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    written_ += bytes;
    pending_.push_back({written_, std::move(done)});
    armTimer();
}

void PulseOutput::stop() {
    PulseConnection::Lock lock(*connection_);
    stopLocked();
}

void PulseOutput::stopLocked() {
    if (timing_) {
        pa_operation_cancel(timing_);
        pa_operation_unref(timing_);
        timing_ = nullptr;
    }
    if (timer_) {
        connection_->api()->time_free(timer_);
        timer_ = nullptr;
    }
    pending_.clear();
    written_ = 0;
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
}

void PulseOutput::armTimer() {
    if (timer_ || !connection_->ready()) return;
    timer_ = pa_context_rttime_new(
        connection_->context(), pa_rtclock_now() + checkInterval,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            static_cast<PulseOutput*>(self)->checkFinished();
        },
        this);
}

void PulseOutput::checkFinished() {
    if (!stream_) return;
    if (const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
        timing && !timing->read_index_corrupt && timing->read_index >= 0) {
        const auto read = static_cast<std::uint64_t>(timing->read_index);
        while (!pending_.empty() && pending_.front().end <= read) {
            auto done = std::move(pending_.front().done);
            pending_.pop_front();
            if (done) done();
        }
    }
    if (pending_.empty()) {
        connection_->api()->time_free(timer_);
        timer_ = nullptr;
        return;
    }
    // Ask for a fresh read index, then look again after the interval.
    if (!timing_ || pa_operation_get_state(timing_) != PA_OPERATION_RUNNING) {
        if (timing_) pa_operation_unref(timing_);
        timing_ = pa_stream_update_timing_info(stream_, nullptr, nullptr);
    }
    pa_context_rttime_restart(connection_->context(), timer_, pa_rtclock_now() + checkInterval);
}

std::optional<double> PulseOutput::latencySeconds() const {
    PulseConnection::Lock lock(*connection_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return std::nullopt;
    pa_usec_t latency = 0;
    int negative = 0;
    pa_operation* update = pa_stream_update_timing_info(
        stream_, [](pa_stream*, int, void* connection) { static_cast<PulseConnection*>(connection)->signal(); },
        connection_.get());
    connection_->await(update);
    if (pa_stream_get_latency(stream_, &latency, &negative) < 0) return std::nullopt;
    return negative ? 0.0 : static_cast<double>(latency) / PA_USEC_PER_SEC;
}

}  // namespace tidewell::common
