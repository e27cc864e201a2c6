#pragma once
// A Microphone whose access answer and capture runs the test controls: it can deliver buffers on
// the tap and announce a configuration change, as the capture thread would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "core/platform/loop.h"
#include "core/platform/microphone.h"

namespace tidewell::testing {

class FakeMicrophone : public Microphone {
public:
    // What one capture run was asked; outlives the run so tests can look after a stop.
    struct Run {
        CaptureFormat format;
        std::size_t framesPerBuffer = 0;
        MicrophoneCapture::Buffer buffer;
        std::function<void()> changed;
        bool started = false;
        bool stopped = false;
        bool destroyed = false;

        // Hands one buffer to the tap if capturing; false when nobody listens.
        bool deliver(const std::vector<float>& interleaved) {
            if (!started || stopped || !buffer) return false;
            buffer(interleaved.data(), interleaved.size() / std::max<std::uint32_t>(1, format.channels));
            return true;
        }
        bool changeConfiguration() {
            if (!started || stopped || !changed) return false;
            changed();
            return true;
        }
    };

    explicit FakeMicrophone(Loop& loop) : loop_(loop) {}

    std::optional<bool> access = true;  // nullopt: the access question is never answered
    CaptureFormat format{48'000, 1};
    std::error_code startError;
    std::vector<std::shared_ptr<Run>> runs;
    std::size_t accessRequests = 0;

    void requestAccess(std::function<void(bool)> reply) override {
        ++accessRequests;
        if (!access) {
            heldReply = std::move(reply);
            return;
        }
        loop_.post([reply = std::move(reply), granted = *access] { reply(granted); });
    }

    std::unique_ptr<MicrophoneCapture> capture() override {
        auto run = std::make_shared<Run>();
        run->format = format;
        runs.push_back(run);
        return std::make_unique<Capture>(run, startError);
    }

    // The answer to a held access question.
    void answerAccess(bool granted) {
        if (heldReply) loop_.post([reply = std::exchange(heldReply, nullptr), granted] { reply(granted); });
    }

    std::function<void(bool)> heldReply;

private:
    class Capture : public MicrophoneCapture {
    public:
        Capture(std::shared_ptr<Run> run, std::error_code startError)
            : run_(std::move(run)), startError_(startError) {}
        ~Capture() override { run_->destroyed = true; }
        CaptureFormat format() const override { return run_->format; }
        void tap(std::size_t frames, Buffer buffer) override {
            run_->framesPerBuffer = frames;
            run_->buffer = std::move(buffer);
        }
        std::error_code start() override {
            if (startError_) return startError_;
            run_->started = true;
            return {};
        }
        void onConfigurationChange(std::function<void()> changed) override {
            run_->changed = std::move(changed);
        }
        void stop() override {
            run_->stopped = true;
            run_->buffer = nullptr;
            run_->changed = nullptr;
        }

    private:
        std::shared_ptr<Run> run_;
        std::error_code startError_;
    };

    Loop& loop_;
};

}  // namespace tidewell::testing
