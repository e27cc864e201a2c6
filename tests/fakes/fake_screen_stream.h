#pragma once
// A screen source that records each stream it opened and lets the test deliver samples and an
// end on the stream's queue. `failure` non-empty makes open() throw ScreenError.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fakes/recorded_stream.h"
#include "core/platform/picture.h"
#include "core/platform/screen_stream.h"

namespace tidewell::testing {

// The record of one opened stream; it outlives the stream handle its Capture owns, so a test
// can still look at it after the capture has stopped.
class FakeScreenStream {
public:
    FakeScreenStream(StreamSettings settings, TaskQueue& queue, StreamHandlers handlers)
        : settings(std::move(settings)), queue_(queue), handlers_(std::move(handlers)) {}

    void stop() { ++stops; live_->end(); }
    void release() { released = true; live_->end(); }

    // Each runs the matching handler on the stream's queue, unless stopped by then.
    void deliver(ScreenSample sample) {
        queue_.post([live = live_, h = &handlers_, sample] { live->run([&] { h->screen(sample); }); });
    }
    void end(std::string text) {
        queue_.post([live = live_, h = &handlers_, text] { live->run([&] { h->stopped(text); }); });
    }

    const StreamSettings settings;
    int stops = 0;
    bool released = false;  // the handle was destroyed

private:
    TaskQueue& queue_;
    StreamHandlers handlers_;
    std::shared_ptr<LiveHandlers> live_ = std::make_shared<LiveHandlers>();
};

class FakeScreenSource : public ScreenSource, public Recorded<FakeScreenStream> {
public:
    std::unique_ptr<ScreenStream> open(const StreamSettings& settings, TaskQueue& queue,
                                       StreamHandlers handlers) override {
        return record<ScreenStream>(settings, queue, std::move(handlers));
    }
};

// A complete sample whose picture is filled with `shade`, to tell samples apart downstream.
inline ScreenSample completeSample(int width, int height, std::uint8_t shade, double time = 0,
                                   PixelLayout layout = PixelLayout::i420) {
    auto picture = std::make_shared<Picture>(layout, width, height);
    const int planes = layout == PixelLayout::bgra ? 1 : 3;
    for (int p = 0; p < planes; ++p) {
        const int rows = p == 0 ? height : height / 2;
        std::fill_n(picture->plane(p), static_cast<std::size_t>(picture->stride(p)) * static_cast<std::size_t>(rows), shade);
    }
    return ScreenSample{SampleStatus::complete, std::move(picture), time};
}

inline ScreenSample idleSample(double time = 0) { return ScreenSample{SampleStatus::idle, nullptr, time}; }

}  // namespace tidewell::testing
