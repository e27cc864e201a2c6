#pragma once
// One playback stream in the voice format (mono, 24,000 Hz, 32-bit float), bound to one output
// device at a time. Real: a PulseAudio playback stream on a chosen sink. Main thread only, except
// that completions may arrive on any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tidewell {

// Identifier of an audio output device, 0 meaning none. On Linux the PulseAudio sink index plus
// one, because PulseAudio numbers its first sink 0.
using AudioDeviceId = std::uint32_t;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // True between a successful start() and stop(), also when the stream has since moved or died.
    virtual bool running() const = 0;
    // Starts playing on the device. False when the device cannot be bound or the stream cannot
    // start; the output is then stopped.
    virtual bool start(AudioDeviceId device) = 0;
    // The device the stream plays on now (it can be moved by the user), or none when that cannot
    // be read, for example because the stream died with its device.
    virtual std::optional<AudioDeviceId> currentDevice() const = 0;
    // Appends samples to the stream. done is called once they have been consumed for playback,
    // on any thread; it may never be called for samples still scheduled when stop() runs.
    virtual void schedule(std::vector<float> samples, std::function<void()> done) = 0;
    // Stops playing and drops everything scheduled. Does nothing when not running.
    virtual void stop() = 0;
};

}  // namespace tidewell
