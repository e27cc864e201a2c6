#pragma once
// System audio on PulseAudio (or PipeWire's pulse server): the monitor of the default sink,
// followed when the default changes, as mono float32 little-endian at 24 kHz in chunks of
// 20 ms, read on a thread of its own and handed to the given queue.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/platform/system_audio.h"

struct pa_simple;

namespace tidewell::common {

class DefaultSinkWatch;

class PulseSystemAudio final : public SystemAudioStream {
public:
    static constexpr std::size_t chunkBytes = audioSampleRate / 50 * 4;  // 20 ms

    // Throws ScreenError when the sound server does not answer.
    PulseSystemAudio(TaskQueue& queue, SystemAudioHandlers handlers);
    ~PulseSystemAudio() override;
    PulseSystemAudio(const PulseSystemAudio&) = delete;
    PulseSystemAudio& operator=(const PulseSystemAudio&) = delete;
    void stop() override;

private:
    struct Shared;
    void read();

    TaskQueue& queue_;
    std::shared_ptr<Shared> shared_;
    pa_simple* stream_ = nullptr;  // the reading thread's once it runs
    std::atomic<bool> quit_{false};
    std::atomic<bool> sinkChanged_{false};
    std::unique_ptr<DefaultSinkWatch> watch_;
    std::thread thread_;
};

class PulseSystemAudioSource final : public SystemAudioSource {
public:
    std::unique_ptr<SystemAudioStream> open(TaskQueue& queue, SystemAudioHandlers handlers) override {
        return std::make_unique<PulseSystemAudio>(queue, std::move(handlers));
    }
};

}  // namespace tidewell::common
