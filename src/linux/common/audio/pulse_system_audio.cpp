#include "linux/common/audio/pulse_system_audio.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <mutex>
#include <vector>

#include "linux/common/audio/default_sink_watch.h"
#include "core/platform/screen_stream.h"
#include "core/protocol/bytes.h"

namespace tidewell::common {

// Handlers run on the queue under `mutex`, and only while `live`: stop() clears it, so
// chunks still waiting on the queue are dropped.
struct PulseSystemAudio::Shared {
    std::mutex mutex;
    bool live = true;
    SystemAudioHandlers handlers;
};

namespace {

// The monitor of whatever sink is the default at this moment.
pa_simple* openMonitor() {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = audioSampleRate;
    spec.channels = 1;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(PulseSystemAudio::chunkBytes);
    int error = 0;
    return pa_simple_new(nullptr, "Tidewell Host", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "System audio for the device",
                         &spec, nullptr, &attr, &error);
}

constexpr const char* stoppedText = "This computer’s sound capture stopped.";

}  // namespace

PulseSystemAudio::PulseSystemAudio(TaskQueue& queue, SystemAudioHandlers handlers)
    : queue_(queue), shared_(std::make_shared<Shared>()) {
    shared_->handlers = std::move(handlers);
    // Watched before the monitor is opened, so that no change falls between the two.
    watch_ = DefaultSinkWatch::open([this](const std::string&) { sinkChanged_ = true; });
    stream_ = openMonitor();
    if (!stream_ || !watch_) {
        watch_.reset();
        if (stream_) pa_simple_free(stream_);
        throw ScreenError("This computer’s sound can’t be captured: no sound server answers.");
    }
    thread_ = std::thread([this] { read(); });
}

PulseSystemAudio::~PulseSystemAudio() { stop(); }

// A read ends within one chunk, so this returns within one.
void PulseSystemAudio::stop() {
    if (!thread_.joinable()) return;
    watch_.reset();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->live = false;
    }
    quit_ = true;
    thread_.join();
    if (stream_) pa_simple_free(stream_);
    stream_ = nullptr;
}

void PulseSystemAudio::read() {
    std::vector<std::uint8_t> buffer(chunkBytes);
    const auto fail = [this] {
        queue_.post([shared = shared_] {
            std::lock_guard lock(shared->mutex);
            if (shared->live) shared->handlers.failed(stoppedText);
        });
    };
    while (!quit_) {
        // The default output changed: what plays now plays into another sink's monitor.
        if (sinkChanged_.exchange(false)) {
            pa_simple_free(stream_);
            stream_ = openMonitor();
            if (!stream_) return fail();
        }
        int error = 0;
        if (pa_simple_read(stream_, buffer.data(), buffer.size(), &error) < 0) return fail();
        queue_.post([shared = shared_, chunk = Bytes(buffer)] {
            std::lock_guard lock(shared->mutex);
            if (shared->live) shared->handlers.chunk(chunk);
        });
    }
}

}  // namespace tidewell::common
