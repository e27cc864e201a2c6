#pragma once
// Test side of the private PulseAudio server: skips without it, loads private null sinks (so
// tests running side by side never hear each other) and records a source into 24 kHz mono.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "linux/common/audio/pulse_audio.h"
#include "linux/common/audio/pulse_connection.h"
#include "linux/common/audio/pulse_microphone.h"
#include "core/sound/voice_converter.h"
#include "core/sound/voice_format.h"

namespace tidewell::testing {

// Polls until the condition holds; the generous limit only guards against a hung server.
inline bool eventually(const std::function<bool()>& condition, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Writes the samples into the test microphone's FIFO (blocking); stops early if it closes.
inline void feedMicrophone(int fifo, const std::vector<float>& samples) {
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(float);
    while (left > 0) {
        const ssize_t written = ::write(fifo, bytes, left);
        if (written <= 0) return;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Everything a source delivers, converted to the voice format.
class Recorder {
public:
    Recorder(std::shared_ptr<common::PulseConnection> connection, const std::string& source)
        : capture_(std::move(connection), source) {
        converter_ = VoiceConverter::create(capture_.format());
        if (!converter_) return;
        capture_.tap(480, [this](const float* samples, std::size_t frames) {
            auto chunk = converter_->convert(samples, frames);
            if (!chunk) return;
            auto more = voice::samples(*chunk);
            std::lock_guard guard(mutex_);
            samples_.insert(samples_.end(), more.begin(), more.end());
        });
        started_ = !capture_.start();
    }
    ~Recorder() { capture_.stop(); }

    bool started() const { return started_; }
    std::size_t size() const {
        std::lock_guard guard(mutex_);
        return samples_.size();
    }
    std::vector<float> samples() const {
        std::lock_guard guard(mutex_);
        return samples_;
    }

private:
    common::PulseCapture capture_;
    std::unique_ptr<VoiceConverter> converter_;
    bool started_ = false;
    mutable std::mutex mutex_;
    std::vector<float> samples_;
};

class PulseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_PULSE")) GTEST_SKIP() << "no private PulseAudio (TIDEWELL_TEST_PULSE unset)";
        connection = common::PulseConnection::open("Tidewell tests");
        ASSERT_NE(connection, nullptr) << "PULSE_SERVER did not answer";
        audio = std::make_shared<common::PulseAudio>(connection);
    }

    void TearDown() override {
        if (!connection) return;
        for (auto it = modules.rbegin(); it != modules.rend(); ++it) unload(*it);
    }

    // Loads a module and returns its index (PA_INVALID_INDEX on failure).
    std::uint32_t load(const std::string& name, const std::string& arguments) {
        struct Result {
            common::PulseConnection* connection;
            std::uint32_t index = PA_INVALID_INDEX;
        } result{connection.get()};
        common::PulseConnection::Lock lock(*connection);
        connection->await(pa_context_load_module(
            connection->context(), name.c_str(), arguments.c_str(),
            [](pa_context*, std::uint32_t index, void* data) {
                auto* into = static_cast<Result*>(data);
                into->index = index;
                into->connection->signal();
            },
            &result));
        if (result.index != PA_INVALID_INDEX) modules.push_back(result.index);
        return result.index;
    }

    void unload(std::uint32_t module) {
        common::PulseConnection::Lock lock(*connection);
        connection->await(pa_context_unload_module(
            connection->context(), module,
            [](pa_context*, int, void* c) { static_cast<common::PulseConnection*>(c)->signal(); },
            connection.get()));
        std::erase(modules, module);
    }

    // A private null sink; returns its name. description (no spaces) is what people would see.
    std::string nullSink(const std::string& label, const std::string& description = "") {
        const std::string name = "tidewell_" + label + "_" + std::to_string(getpid()) + "_" +
                                 std::to_string(modules.size());
        std::string arguments = "sink_name=" + name + " rate=48000";
        if (!description.empty()) arguments += " sink_properties=device.description=" + description;
        EXPECT_NE(load("module-null-sink", arguments), PA_INVALID_INDEX);
        return name;
    }

    // The device identifier of the sink called name, once the device list knows it.
    AudioDeviceId deviceOf(const std::string& name) {
        auto devices = audio->devices();
        AudioDeviceId id = 0;
        eventually([&] {
            for (auto& sink : devices->sinks()) {
                if (sink.name == name) id = sink.id;
            }
            return id != 0;
        });
        return id;
    }

    std::shared_ptr<common::PulseConnection> connection;
    std::shared_ptr<common::PulseAudio> audio;
    std::vector<std::uint32_t> modules;
};

}  // namespace tidewell::testing
