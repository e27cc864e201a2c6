#pragma once
// AudioDevices with a sink list and a default output that the test sets.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/audio_devices.h"

namespace tidewell::testing {

class FakeAudioDevices : public AudioDevices {
public:
    std::vector<AudioSink> sinks() const override { return list; }

    std::optional<AudioSink> defaultOutput() const override {
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const AudioSink& sink) { return sink.id == defaultId; });
        if (found == list.end()) return std::nullopt;
        return *found;
    }

    // Adds a sink (and makes it the default when asked).
    AudioSink& add(AudioDeviceId id, std::string description, SinkKind kind,
                   bool makeDefault = false, bool nullSink = false) {
        list.push_back({id, "sink" + std::to_string(id), std::move(description), kind, nullSink});
        if (makeDefault) defaultId = id;
        return list.back();
    }

    std::vector<AudioSink> list;
    AudioDeviceId defaultId = 0;  // 0: no default output
};

}  // namespace tidewell::testing
