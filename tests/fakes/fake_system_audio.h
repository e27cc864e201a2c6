#pragma once
// A system-audio source that records each stream it opened and lets the test deliver chunks
// and an end on the stream's queue. `failure` non-empty makes open() throw ScreenError.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fakes/live_handlers.h"
#include "platform/screen_stream.h"
#include "platform/system_audio.h"

namespace tidewell::testing {

class FakeSystemAudio {
public:
    FakeSystemAudio(TaskQueue& queue, SystemAudioHandlers handlers) : queue_(queue), handlers_(std::move(handlers)) {}

    void stop() { ++stops; live_->end(); }
    void release() { released = true; live_->end(); }

    void deliver(std::vector<std::uint8_t> bytes) {
        queue_.post([live = live_, h = &handlers_, bytes] { live->run([&] { h->chunk(bytes); }); });
    }
    void end(std::string text) {
        queue_.post([live = live_, h = &handlers_, text] { live->run([&] { h->failed(text); }); });
    }

    int stops = 0;
    bool released = false;  // the handle was destroyed (which stops a real stream too)

private:
    TaskQueue& queue_;
    SystemAudioHandlers handlers_;
    std::shared_ptr<LiveHandlers> live_ = std::make_shared<LiveHandlers>();
};

class FakeSystemAudioSource : public SystemAudioSource {
public:
    std::string failure;
    std::vector<std::shared_ptr<FakeSystemAudio>> streams;  // every stream opened
    std::atomic<int> opened{0};

    std::unique_ptr<SystemAudioStream> open(TaskQueue& queue, SystemAudioHandlers handlers) override {
        if (!failure.empty()) throw ScreenError(failure);
        auto stream = std::make_shared<FakeSystemAudio>(queue, std::move(handlers));
        streams.push_back(stream);
        ++opened;
        return std::make_unique<Handle>(stream);
    }

    FakeSystemAudio& last() { return *streams.back(); }

private:
    class Handle : public SystemAudioStream {
    public:
        explicit Handle(std::shared_ptr<FakeSystemAudio> stream) : stream_(std::move(stream)) {}
        ~Handle() override { stream_->release(); }
        void stop() override { stream_->stop(); }

    private:
        std::shared_ptr<FakeSystemAudio> stream_;
    };
};

}  // namespace tidewell::testing
