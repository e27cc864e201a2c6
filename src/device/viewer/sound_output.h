#pragma once
// The computer's sound as the host sends it (mono 32-bit float PCM at 24 kHz), played here
// through PulseAudio. Writing blocks while the server's buffer is full, so it happens on a
// thread of its own; the caller only queues.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/protocol/bytes.h"

struct pa_simple;

namespace tidewell::device {

class SoundOutput {
public:
    // None when no sound server answers.
    static std::unique_ptr<SoundOutput> open();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    void play(Bytes samples);

    // Queued sound above this much (half a second) is dropped rather than heard late.
    static constexpr std::size_t maximumQueuedBytes = 24000 * 4 / 2;

private:
    explicit SoundOutput(pa_simple* stream);
    void run();

    pa_simple* stream_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Bytes> queue_;
    std::size_t queuedBytes_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace tidewell::device
