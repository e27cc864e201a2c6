#pragma once
// A system-audio source that records each stream it opened and lets the test deliver chunks
// and an end on the stream's queue.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fakes/recorded_stream.h"
#include "core/platform/screen_stream.h"
#include "core/platform/system_audio.h"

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

class FakeSystemAudioSource : public SystemAudioSource, public Recorded<FakeSystemAudio> {
public:
    std::unique_ptr<SystemAudioStream> open(TaskQueue& queue, SystemAudioHandlers handlers) override {
        return record<SystemAudioStream>(queue, std::move(handlers));
    }
};

}  // namespace tidewell::testing
