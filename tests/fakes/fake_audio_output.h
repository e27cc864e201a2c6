#pragma once
// An AudioOutput that records what it was asked. Completions are held until the test finishes
// them, as the audio thread would; start can be told to fail and the current device to move.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/platform/audio_output.h"

namespace tidewell::testing {

class FakeAudioOutput : public AudioOutput {
public:
    struct Scheduled {
        std::vector<float> samples;
        std::function<void()> done;
    };

    bool running() const override { return running_; }

    bool start(AudioDeviceId device) override {
        starts.push_back(device);
        if (failStart) return false;
        running_ = true;
        device_ = device;
        return true;
    }

    std::optional<AudioDeviceId> currentDevice() const override {
        if (!running_ || unreadable) return std::nullopt;
        return device_;
    }

    void schedule(std::vector<float> samples, std::function<void()> done) override {
        played.push_back(samples);
        pending.push_back({std::move(samples), std::move(done)});
    }

    void stop() override {
        if (running_) ++stops;
        running_ = false;
    }

    // Completes the oldest scheduled buffers (their callbacks go wherever the player sends them).
    void finish(std::size_t count = 1) {
        for (; count > 0 && !pending.empty(); --count) {
            auto done = std::move(pending.front().done);
            pending.pop_front();
            done();
        }
    }

    // The user moved the stream to another device behind the player's back.
    void moveTo(AudioDeviceId device) { device_ = device; }

    bool failStart = false;
    bool unreadable = false;
    std::vector<AudioDeviceId> starts;            // every start() asked
    std::size_t stops = 0;                        // stop() calls while running
    std::vector<std::vector<float>> played;       // every buffer scheduled, in order
    std::deque<Scheduled> pending;                // scheduled and not finished

private:
    bool running_ = false;
    AudioDeviceId device_ = 0;
};

}  // namespace tidewell::testing
