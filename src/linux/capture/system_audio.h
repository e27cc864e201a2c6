#pragma once
// System audio: the monitor of the default sink (followed when the default changes) through PulseAudio (or PipeWire's pulse server), as
// mono float32 little-endian at 24 kHz in chunks of 20 ms, read on a thread of its own and
// handed to the capture queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "platform/task_queue.h"

struct pa_simple;

namespace tidewell {

class DefaultSinkWatch;

class SystemAudio {
public:
    // Called on the queue. `failed` once if reading stops by itself.
    struct Handlers {
        std::function<void(std::span<const std::uint8_t>)> chunk;
        std::function<void(const std::string&)> failed;
    };
    static constexpr std::size_t chunkBytes = 24'000 / 50 * 4;  // 20 ms

    // Throws ScreenError when the sound server does not answer.
    SystemAudio(TaskQueue& queue, Handlers handlers);
    ~SystemAudio();  // stops reading; no handler runs afterwards
    SystemAudio(const SystemAudio&) = delete;
    SystemAudio& operator=(const SystemAudio&) = delete;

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

}  // namespace tidewell
