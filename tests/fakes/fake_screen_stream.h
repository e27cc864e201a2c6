#pragma once
// A screen source that records each stream it opened and lets the test deliver samples, audio
// and an end on the stream's queue. `failure` non-empty makes open() throw ScreenError.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/screen_stream.h"

namespace tidewell::testing {

class FakeScreenStream : public ScreenStream {
public:
    FakeScreenStream(StreamSettings settings, TaskQueue& queue, StreamHandlers handlers)
        : settings(std::move(settings)), queue_(queue), handlers_(std::move(handlers)) {}

    ~FakeScreenStream() override { *live_ = false; }
    void stop() override { ++stops; *live_ = false; }

    // Each runs the matching handler on the stream's queue, unless stopped by then.
    void deliver(ScreenSample sample) {
        queue_.post([live = live_, h = &handlers_, sample] { if (*live) h->screen(sample); });
    }
    void deliverAudio(std::vector<std::uint8_t> bytes) {
        queue_.post([live = live_, h = &handlers_, bytes] { if (*live) h->audio(bytes); });
    }
    void end(std::string text) {
        queue_.post([live = live_, h = &handlers_, text] { if (*live) h->stopped(text); });
    }

    const StreamSettings settings;
    int stops = 0;

private:
    TaskQueue& queue_;
    StreamHandlers handlers_;
    std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
};

class FakeScreenSource : public ScreenSource {
public:
    std::string failure;
    std::vector<FakeScreenStream*> streams;  // every stream opened, owned by its Capture

    std::unique_ptr<ScreenStream> open(const StreamSettings& settings, TaskQueue& queue,
                                       StreamHandlers handlers) override {
        if (!failure.empty()) throw ScreenError(failure);
        auto stream = std::make_unique<FakeScreenStream>(settings, queue, std::move(handlers));
        streams.push_back(stream.get());
        return stream;
    }

    FakeScreenStream& last() { return *streams.back(); }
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
