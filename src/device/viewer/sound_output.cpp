/*
 * Plays sound blocks on a thread of its own. play puts them in a bounded queue under the mutex,
 * and run takes them out in order and writes them to PulseAudio.
 */
#include "device/viewer/sound_output.h"

#include <pulse/simple.h>

namespace tidewell::device {

std::unique_ptr<SoundOutput> SoundOutput::open() {
    // Mono 32-bit floats at 24000 a second make 96000 bytes for each second of sound.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 24000, 1};
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "tidewell-device", PA_STREAM_PLAYBACK, nullptr, "Computer sound",
                                      &spec, nullptr, nullptr, &error);
    if (!stream) return nullptr;
    return std::unique_ptr<SoundOutput>(new SoundOutput(stream));
}

// The thread may enter run at once, so the members that run uses must be declared before thread_.
SoundOutput::SoundOutput(pa_simple* stream) : stream_(stream), thread_([this] { run(); }) {}

SoundOutput::~SoundOutput() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // The stream is freed only after the join, since run may still be writing to it. Blocks still
    // queued are not played.
    wake_.notify_one();
    thread_.join();
    pa_simple_free(stream_);
}

void SoundOutput::play(Bytes samples) {
    if (samples.empty()) return;
    {
        std::lock_guard lock(mutex_);
        // A block that would pass the limit is dropped whole, which bounds how far the sound can
        // lag.
        if (queuedBytes_ + samples.size() > maximumQueuedBytes) return;
        queuedBytes_ += samples.size();
        queue_.push_back(std::move(samples));
    }
    wake_.notify_one();
}

void SoundOutput::run() {
    for (;;) {
        Bytes next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            next = std::move(queue_.front());
            queue_.pop_front();
            queuedBytes_ -= next.size();
        }
        // The write can block, so it happens with the mutex released and play need not wait for
        // it.
        int error = 0;
        if (pa_simple_write(stream_, next.data(), next.size(), &error) < 0) return;
    }
}

}  // namespace tidewell::device
