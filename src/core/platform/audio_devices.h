#pragma once
// The computer's audio output devices and which one is the default output. Real: the PulseAudio
// sinks, followed through the server's change events so that reads are cheap.
#include <optional>
#include <string>
#include <vector>

#include "core/platform/audio_output.h"

namespace tidewell {

enum class SinkKind {
    physical,  // speakers, headphones, a headset: a device a person can hear
    virtualDevice,  // null, remap, combine, filter or network sinks: nobody hears them directly
};

struct AudioSink {
    AudioDeviceId id = 0;      // never 0 for a real sink (see AudioDeviceId)
    std::string name;          // the server's name, e.g. "alsa_output.pci-0000_00_1f.3.analog-stereo"
    std::string description;   // what people see, e.g. "Built-in Audio Analog Stereo"
    SinkKind kind = SinkKind::physical;
    bool nullSink = false;     // a null sink: the loopback kind whose monitor others record from
    bool operator==(const AudioSink&) const = default;
};

class AudioDevices {
public:
    virtual ~AudioDevices() = default;
    // Every output device, in the server's order. Empty when the sound server does not answer.
    virtual std::vector<AudioSink> sinks() const = 0;
    // The default output device, or none when there is none or the server does not answer.
    virtual std::optional<AudioSink> defaultOutput() const = 0;
};

}  // namespace tidewell
