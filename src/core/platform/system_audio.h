#pragma once
// System audio: what the computer plays, for the device to hear while it watches. A capture run
// starts it beside its screen stream, whatever the desktop backend. Real: the default sink's
// monitor on PulseAudio (or PipeWire's pulse server).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/platform/task_queue.h"

namespace tidewell {

// Audio chunks: mono float32 little-endian PCM at this rate, at most maxAudioChunk bytes each.
inline constexpr int audioSampleRate = 24'000;
inline constexpr std::size_t maxAudioChunk = 65'536;

// Every handler runs on the queue given to open().
struct SystemAudioHandlers {
    std::function<void(std::span<const std::uint8_t>)> chunk;
    std::function<void(const std::string&)> failed;  // once, when reading stopped by itself; the text says why
};

class SystemAudioStream {
public:
    virtual ~SystemAudioStream() = default;  // stops too
    // Idempotent. After it returns no handler runs again. Any thread, but not from a handler.
    virtual void stop() = 0;
};

class SystemAudioSource {
public:
    virtual ~SystemAudioSource() = default;
    // Starts reading; throws ScreenError (screen_stream.h) with the user-facing text when it cannot.
    virtual std::unique_ptr<SystemAudioStream> open(TaskQueue& queue, SystemAudioHandlers handlers) = 0;
};

}  // namespace tidewell
