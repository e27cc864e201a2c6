#pragma once
// A running screen stream of one display. Real: X11 MIT-SHM grabs through the picture stage
// (capture/picture_stage.h), XFixes cursor, Damage status.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform/loop.h"
#include "core/platform/geometry.h"
#include "core/platform/picture.h"
#include "core/platform/task_queue.h"

namespace tidewell {

// A failure of the screen platform; what() is the text shown to the user or device.
class ScreenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// complete: the screen changed (or the pointer moved) since the previous sample, or this is the
// first sample of the stream. idle: nothing changed; such samples carry no picture.
enum class SampleStatus { complete, idle };

struct ScreenSample {
    SampleStatus status = SampleStatus::idle;
    // The output-size image. The stream reuses a picture once every holder has let go, so
    // hold it no longer than needed. Null for idle samples.
    std::shared_ptr<const Picture> picture;
    Loop::Seconds time = 0;  // monotonic seconds (steady clock) when the screen was read
};

// The clock of ScreenSample::time, for every screen stream.
inline Loop::Seconds sampleTimeNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct StreamSettings {
    std::uint32_t display = 0;   // the display's id (Displays); the backend maps it to what it reads
    int width = 0;               // output size, even, at most the display's size in pixels
    int height = 0;
    Loop::Seconds frameInterval = 1.0 / 60;
    PixelLayout layout = PixelLayout::i420;
    bool cursor = true;          // draw the pointer into the picture
    int queueDepth = 3;          // pictures in the stream's pool
    // The host's own top-level windows (X window ids), never shown. Called on the queue; must
    // be thread-safe. May be empty.
    std::function<std::vector<std::uint32_t>()> ownWindows;
};

// Every handler runs on the queue given to open().
struct StreamHandlers {
    std::function<void(const ScreenSample&)> screen;
    std::function<void(const std::string&)> stopped;  // the platform ended the stream; the text says why
};

class ScreenStream {
public:
    virtual ~ScreenStream() = default;
    // Idempotent. After it returns no handler runs again. Any thread except the queue.
    virtual void stop() = 0;
};

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Starts a stream; throws ScreenError with the user-facing text when it cannot.
    virtual std::unique_ptr<ScreenStream> open(const StreamSettings& settings, TaskQueue& queue,
                                               StreamHandlers handlers) = 0;
};

}  // namespace tidewell
