#pragma once
// Stand-ins for a computer without a sound server: no devices, outputs that never start, and a
// microphone that cannot be opened. The host then runs without sound, and the intercom says it
// couldn't start, instead of the host failing to start.
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/audio_devices.h"
#include "core/platform/audio_output.h"
#include "core/platform/loop.h"
#include "core/platform/microphone.h"

namespace tidewell::common {

class UnavailableDevices : public AudioDevices {
public:
    std::vector<AudioSink> sinks() const override { return {}; }
    std::optional<AudioSink> defaultOutput() const override { return std::nullopt; }
};

class UnavailableOutput : public AudioOutput {
public:
    bool running() const override { return false; }
    bool start(AudioDeviceId) override { return false; }
    std::optional<AudioDeviceId> currentDevice() const override { return std::nullopt; }
    void schedule(std::vector<float>, std::function<void()>) override {}
    void stop() override {}
};

class UnavailableMicrophone : public Microphone {
public:
    explicit UnavailableMicrophone(Loop& loop) : loop_(loop) {}
    void requestAccess(std::function<void(bool)> reply) override {
        loop_.post([reply = std::move(reply)] { reply(true); });
    }
    // A capture without a format: the converter cannot be built, so it never starts.
    std::unique_ptr<MicrophoneCapture> capture() override { return std::make_unique<Capture>(); }

private:
    class Capture : public MicrophoneCapture {
    public:
        CaptureFormat format() const override { return {}; }
        void tap(std::size_t, Buffer) override {}
        std::error_code start() override { return std::make_error_code(std::errc::no_such_device); }
        void onConfigurationChange(std::function<void()>) override {}
        void stop() override {}
    };
    Loop& loop_;
};

}  // namespace tidewell::common
