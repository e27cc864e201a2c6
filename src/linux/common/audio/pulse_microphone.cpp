#include "linux/common/audio/pulse_microphone.h"

#include <cstring>
#include <utility>

namespace tidewell::common {
namespace {

struct SourceReading {
    PulseConnection* connection;
    std::string name;
    std::uint32_t index = PA_INVALID_INDEX;
    CaptureFormat format;
};

void readSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* reading = static_cast<SourceReading*>(data);
    if (eol == 0 && info) {
        reading->index = info->index;
        reading->format = {static_cast<double>(info->sample_spec.rate), info->sample_spec.channels};
    }
    if (eol != 0) reading->connection->signal();
}

}  // namespace

PulseMicrophone::PulseMicrophone(std::shared_ptr<PulseConnection> connection, Loop& loop)
    : connection_(std::move(connection)), loop_(loop) {}

void PulseMicrophone::requestAccess(std::function<void(bool)> reply) {
    loop_.post([reply = std::move(reply)] { reply(true); });
}

std::unique_ptr<MicrophoneCapture> PulseMicrophone::capture() {
    return std::make_unique<PulseCapture>(connection_);
}

PulseCapture::PulseCapture(std::shared_ptr<PulseConnection> connection,
                           std::optional<std::string> source)
    : connection_(std::move(connection)), followsDefault_(!source) {
    PulseConnection::Lock lock(*connection_);
    if (!connection_->ready()) return;
    SourceReading reading{connection_.get(), source.value_or(""), PA_INVALID_INDEX, {}};
    if (followsDefault_) connection_->await(pa_context_get_server_info(
        connection_->context(),
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* into = static_cast<SourceReading*>(data);
            if (info && info->default_source_name) into->name = info->default_source_name;
            into->connection->signal();
        },
        &reading));
    if (reading.name.empty()) return;
    connection_->await(pa_context_get_source_info_by_name(connection_->context(),
                                                          reading.name.c_str(), readSource, &reading));
    if (reading.index == PA_INVALID_INDEX) return;
    source_ = reading.name;
    sourceIndex_ = reading.index;
    format_ = reading.format;
}

PulseCapture::~PulseCapture() { stop(); }

void PulseCapture::tap(std::size_t framesPerBuffer, Buffer buffer) {
    PulseConnection::Lock lock(*connection_);
    framesPerBuffer_ = framesPerBuffer == 0 ? 1 : framesPerBuffer;
    buffer_ = std::move(buffer);
}

std::error_code PulseCapture::start() {
    PulseConnection::Lock lock(*connection_);
    if (started_) return {};
    if (!connection_->ready()) return pulseError(PA_ERR_CONNECTIONTERMINATED);
    if (source_.empty() || format_.channels == 0) return pulseError(PA_ERR_NOENTITY);
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(format_.sampleRate),
                              static_cast<std::uint8_t>(format_.channels)};
    stream_ = pa_stream_new(connection_->context(), "Tidewell microphone", &spec, nullptr);
    if (!stream_) return pulseError(pa_context_errno(connection_->context()));
    pa_stream_set_state_callback(
        stream_,
        [](pa_stream* stream, void* self) {
            auto* capture = static_cast<PulseCapture*>(self);
            capture->connection_->signal();
            // The source went away under a running capture.
            if (capture->started_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) capture->changedNow();
        },
        this);
    pa_stream_set_read_callback(
        stream_, [](pa_stream*, std::size_t, void* self) { static_cast<PulseCapture*>(self)->onRead(); },
        this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(framesPerBuffer_ * format_.channels * sizeof(float));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source_.c_str(), &attributes, flags) < 0 ||
        !connection_->awaitReady(stream_)) {
        const int error = pa_context_errno(connection_->context());
        stopLocked();
        return pulseError(error);
    }
    started_ = true;
    listener_ = connection_->listen(
        [this](pa_subscription_event_type_t event, std::uint32_t index) { onEvent(event, index); });
    return {};
}

void PulseCapture::onConfigurationChange(std::function<void()> changed) {
    PulseConnection::Lock lock(*connection_);
    changed_ = std::move(changed);
    if (changeSeen_) changedNow();
}

void PulseCapture::stop() {
    PulseConnection::Lock lock(*connection_);
    stopLocked();
}

void PulseCapture::stopLocked() {
    if (listener_) connection_->unlisten(std::exchange(listener_, 0));
    operations_.cancelAll();
    buffer_ = nullptr;
    changed_ = nullptr;
    started_ = false;
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
}

void PulseCapture::onRead() {
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (stream_ && pa_stream_readable_size(stream_) > 0) {
        if (pa_stream_peek(stream_, &data, &bytes) < 0) return;
        if (bytes == 0) return;  // nothing after all
        const std::size_t count = bytes / sizeof(float);
        if (data) {
            const auto* samples = static_cast<const float*>(data);
            gathered_.insert(gathered_.end(), samples, samples + count);
        } else {
            gathered_.insert(gathered_.end(), count, 0.0f);  // a hole: silence
        }
        pa_stream_drop(stream_);
    }
    const std::size_t piece = framesPerBuffer_ * format_.channels;
    std::size_t at = 0;
    for (; gathered_.size() - at >= piece; at += piece) {
        if (buffer_) buffer_(gathered_.data() + at, framesPerBuffer_);
    }
    gathered_.erase(gathered_.begin(), gathered_.begin() + static_cast<std::ptrdiff_t>(at));
}

void PulseCapture::onEvent(pa_subscription_event_type_t event, std::uint32_t index) {
    const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    pa_context* context = connection_->context();
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && index == sourceIndex_) {
        if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
            changedNow();
            return;
        }
        // Its format may have changed: read it again.
        operations_.add(pa_context_get_source_info_by_index(
            context, index,
            [](pa_context*, const pa_source_info* info, int eol, void* self) {
                auto* capture = static_cast<PulseCapture*>(self);
                if (eol != 0 || !info) return;
                const CaptureFormat now{static_cast<double>(info->sample_spec.rate),
                                        info->sample_spec.channels};
                if (now != capture->format_) capture->changedNow();
            },
            this));
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER && followsDefault_) {
        // Another default source?
        operations_.add(pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* self) {
                auto* capture = static_cast<PulseCapture*>(self);
                const std::string now = info && info->default_source_name ? info->default_source_name : "";
                if (info && now != capture->source_) capture->changedNow();
            },
            this));
    }
}

void PulseCapture::changedNow() {
    if (!changed_) {
        changeSeen_ = true;
        return;
    }
    auto changed = std::exchange(changed_, nullptr);
    changed();
}

}  // namespace tidewell::common
