#pragma once
// The computer's microphone: access and capture from the default input. Real: a PulseAudio record
// stream from the default source, 32-bit float samples at the source's own rate and channels.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>

namespace tidewell {

// The format of captured frames: interleaved 32-bit float samples.
struct CaptureFormat {
    double sampleRate = 0;
    std::uint32_t channels = 0;
    bool operator==(const CaptureFormat&) const = default;
};

// One capture run of the default input ("the microphone engine").
class MicrophoneCapture {
public:
    // frames interleaved frames of format().channels samples each, on a capture thread.
    using Buffer = std::function<void(const float* samples, std::size_t frames)>;

    virtual ~MicrophoneCapture() = default;
    // The format buffers will arrive in (the default input's own rate and channel count). A
    // format with no channels or no rate means the input could not be read.
    virtual CaptureFormat format() const = 0;
    // Sets the per-buffer handler and the wanted buffer length, before start().
    virtual void tap(std::size_t framesPerBuffer, Buffer buffer) = 0;
    // Starts capturing. On failure returns the error and stays stopped.
    virtual std::error_code start() = 0;
    // Called once, on any thread, when the default input or its format changes after start().
    virtual void onConfigurationChange(std::function<void()> changed) = 0;
    // Stops capturing and removes the tap; no buffer or change callback runs after it returns.
    virtual void stop() = 0;
};

class Microphone {
public:
    virtual ~Microphone() = default;
    // Asks for permission to record. reply runs once on the main thread, possibly later.
    virtual void requestAccess(std::function<void(bool granted)> reply) = 0;
    // A new, not yet started capture of the default input.
    virtual std::unique_ptr<MicrophoneCapture> capture() = 0;
};

}  // namespace tidewell
