#pragma once
// The way from a stream's own thread to its handlers on the capture queue, shut in one step:
// once close() returns no handler is running and none runs again, whatever was posted before.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/platform/screen_stream.h"

namespace tidewell::common {

class StreamOutlet {
public:
    StreamOutlet(TaskQueue& queue, StreamHandlers handlers)
        : queue_(queue), shared_(std::make_shared<Shared>(std::move(handlers))) {}

    // Posts the sample to the queue. Any thread.
    void screen(ScreenSample sample) {
        queue_.post([shared = shared_, sample = std::move(sample)] {
            std::lock_guard lock(shared->mutex);
            if (shared->open && !shared->ended && shared->handlers.screen) shared->handlers.screen(sample);
        });
    }
    // Posts the end of the stream, once; no sample follows it. Any thread.
    void stopped(std::string text) {
        queue_.post([shared = shared_, text = std::move(text)] {
            std::lock_guard lock(shared->mutex);
            if (!shared->open || shared->ended) return;
            shared->ended = true;
            if (shared->handlers.stopped) shared->handlers.stopped(text);
        });
    }
    // An idle sample now. On the queue.
    void idle(Loop::Seconds time) {
        std::lock_guard lock(shared_->mutex);
        if (shared_->open && !shared_->ended && shared_->handlers.screen)
            shared_->handlers.screen(ScreenSample{SampleStatus::idle, nullptr, time});
    }
    // Waits for a handler running now. Not on the queue.
    void close() {
        std::lock_guard lock(shared_->mutex);
        shared_->open = false;
    }

private:
    struct Shared {
        explicit Shared(StreamHandlers h) : handlers(std::move(h)) {}
        std::mutex mutex;
        bool open = true;
        bool ended = false;
        StreamHandlers handlers;
    };
    TaskQueue& queue_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tidewell::common
