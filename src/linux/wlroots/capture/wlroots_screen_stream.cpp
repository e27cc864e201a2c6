#include "linux/wlroots/capture/wlroots_screen_stream.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "linux/wlroots/displays/output_registry.h"
#include "linux/wlroots/displays/wayland_connection.h"
#include "wlr-screencopy-unstable-v1-client.h"

namespace tidewell::wlroots {

namespace {

constexpr const char* outputGoneText = "The shared display is not part of the desktop any more.";
constexpr const char* copyFailingText = "The Wayland compositor stopped copying the shared display.";
constexpr int failuresTolerated = 3;
// How long the first offer of a new stream may take before it counts as refused.
constexpr int offerWaitMs = 5000;
// How long a turn waits for the offer of the copy it asked for: the compositor answers at once,
// and a copy asked for now is one the next turn can show.
constexpr double turnOfferWait = 0.004;

// Both keep blue, green, red in the first three bytes of each little-endian word: the stage's view.
bool readable(std::uint32_t format) { return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888; }

std::string refusalOf(std::uint32_t format) {
    char code[5] = {};
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((format >> (8 * i)) & 0xFF);
        code[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return std::string("The Wayland compositor offers the shared display only in a pixel format the host can’t read (") +
           code + "); it reads XRGB8888 and ARGB8888.";
}

void flipRows(ShmBuffer& b) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(b.stride()));
    for (int top = 0, bottom = b.height() - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* t = b.pixels() + static_cast<std::size_t>(top) * b.stride();
        std::uint8_t* u = b.pixels() + static_cast<std::size_t>(bottom) * b.stride();
        std::memcpy(row.data(), t, row.size());
        std::memcpy(t, u, row.size());
        std::memcpy(u, row.data(), row.size());
    }
}

}  // namespace

void ScreencopyDeleter::operator()(zwlr_screencopy_frame_v1* frame) const { zwlr_screencopy_frame_v1_destroy(frame); }
void ScreencopyDeleter::operator()(zwlr_screencopy_manager_v1* manager) const {
    zwlr_screencopy_manager_v1_destroy(manager);
}
void ScreencopyDeleter::operator()(wl_shm* shm) const { wl_shm_destroy(shm); }

struct FrameEvents {
    static WlrootsScreenStream& of(void* data) { return *static_cast<WlrootsScreenStream*>(data); }
    static constexpr zwlr_screencopy_frame_v1_listener listener = {
        .buffer =
            [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
               std::uint32_t stride) {
                auto& s = of(data);
                s.offer_ = {true, format, static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride)};
                // Before version 3 this one offer is all there is.
                if (zwlr_screencopy_frame_v1_get_version(s.frame_.get()) < 3) s.offered();
            },
        .flags = [](void* data, zwlr_screencopy_frame_v1*,
                    std::uint32_t flags) { of(data).yInvert_ = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT; },
        .ready =
            [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t secondsHigh, std::uint32_t secondsLow,
               std::uint32_t nanoseconds) {
                const double seconds = static_cast<double>((std::uint64_t(secondsHigh) << 32) | secondsLow);
                of(data).arrived(seconds + nanoseconds * 1e-9);
            },
        .failed = [](void* data, zwlr_screencopy_frame_v1*) { of(data).failedCopy(); },
        .damage =
            [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t x, std::uint32_t y, std::uint32_t width,
               std::uint32_t height) { of(data).damage_.push_back(Rect{x, y, width, height}); },
        .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
        .buffer_done = [](void* data, zwlr_screencopy_frame_v1*) { of(data).offered(); },
    };
};

WlrootsScreenStream::WlrootsScreenStream(const std::string& waylandDisplay, const StreamSettings& settings,
                                         TaskQueue& queue, StreamHandlers handlers,
                                         std::function<std::vector<Rect>()> ownAreas)
    : connection_(WaylandConnection::open(waylandDisplay)),
      settings_(settings),
      handlers_(std::move(handlers)),
      ownAreas_(std::move(ownAreas)) {
    if (!connection_) throw ScreenError(compositorLostText);
    registry_ = std::make_unique<OutputRegistry>(*connection_);
    output_ = registry_->output(settings_.display);
    if (!output_) throw ScreenError(outputGoneText);
    auto place = [this] {
        for (const OutputDescription& output : registry_->outputs())
            if (displayId(output.name) == settings_.display) logical_ = output.logical;
    };
    place();
    registry_->onChange([this, place] {
        outputGone_ = registry_->output(settings_.display) != output_;
        place();
    });
    manager_.reset(static_cast<zwlr_screencopy_manager_v1*>(
        registry_->bind("zwlr_screencopy_manager_v1", &zwlr_screencopy_manager_v1_interface, 3)));
    shm_.reset(static_cast<wl_shm*>(registry_->bind("wl_shm", &wl_shm_interface, 1)));
    if (!manager_ || !shm_) throw ScreenError("The Wayland compositor offers no screen copies (wlroots screencopy).");
    withDamage_ = zwlr_screencopy_manager_v1_get_version(manager_.get()) >= 2;

    // The first offer tells the output's size in pixels, which the stage is made for.
    request();
    const Loop::Seconds until = sampleTimeNow() + offerWaitMs / 1000.0;
    while (copyingInto_ < 0 && newest_ < 0 && refusal_.empty() && sampleTimeNow() < until)
        if (!connection_->wait(100)) throw ScreenError(compositorLostText);
    if (!refusal_.empty()) throw ScreenError(refusal_);
    const ShmBuffer* first = copyingInto_ >= 0 ? buffers_[copyingInto_].get() : nullptr;
    if (!first) throw ScreenError(copyFailingText);
    if (settings_.width <= 0 || settings_.height <= 0 || settings_.width > first->width() ||
        settings_.height > first->height())
        throw ScreenError(outputGoneText);
    // The compositor draws the cursor in (overlay_cursor), so the stage never does; queueDepth
    // pictures in all: while the consumer holds every one, copies wait.
    stage_.emplace(StageSettings{first->width(), first->height(), settings_.width, settings_.height, settings_.layout,
                                 false, settings_.queueDepth});
    timer_ = queue.every(settings_.frameInterval, [this] { tick(); });
}

// The members let go of the compositor's objects before the connection closes.
WlrootsScreenStream::~WlrootsScreenStream() { stop(); }

void WlrootsScreenStream::stop() {
    if (timer_) timer_->cancel();
}

void WlrootsScreenStream::request() {
    dropFrame();
    offer_ = {};
    yInvert_ = false;
    copyingInto_ = -1;
    frame_.reset(zwlr_screencopy_manager_v1_capture_output(manager_.get(), settings_.cursor ? 1 : 0, output_));
    zwlr_screencopy_frame_v1_add_listener(frame_.get(), &FrameEvents::listener, this);
    wl_display_flush(connection_->get());
}

void WlrootsScreenStream::dropFrame() { frame_.reset(); }

void WlrootsScreenStream::offered() {
    if (!offer_.shm) {
        refusal_ = "The Wayland compositor offers the shared display in no shared-memory buffer.";
        return;
    }
    if (!readable(offer_.format)) {
        refusal_ = refusalOf(offer_.format);
        return;
    }
    // Into the buffer that does not hold the newest copy.
    const int into = newest_ == 0 ? 1 : 0;
    std::unique_ptr<ShmBuffer>& buffer = buffers_[into];
    if (buffer && (buffer->width() != offer_.width || buffer->height() != offer_.height ||
                   buffer->stride() != offer_.stride || buffer->format() != offer_.format)) {
        // The output changed its mode under a running stream: the stage was made for the old one.
        if (stage_) {
            refusal_ = outputGoneText;
            return;
        }
        buffer.reset();
    }
    if (!buffer) buffer = ShmBuffer::create(shm_.get(), offer_.format, offer_.width, offer_.height, offer_.stride);
    if (!buffer) {
        refusal_ = "The screen can’t be read: no shared memory for the copy.";
        return;
    }
    damage_.clear();
    if (withDamage_) zwlr_screencopy_frame_v1_copy_with_damage(frame_.get(), buffer->buffer());
    else zwlr_screencopy_frame_v1_copy(frame_.get(), buffer->buffer());
    copyingInto_ = into;
    wl_display_flush(connection_->get());
}

void WlrootsScreenStream::arrived(Loop::Seconds presented) {
    newest_ = copyingInto_;
    inverted_[newest_] = yInvert_;
    fresh_ = true;
    // Without damage reports every copy counts as a change.
    damaged_ = damaged_ || !withDamage_ || !damage_.empty();
    failures_ = 0;
    // The presentation time, where the compositor's clock is this one (wlroots uses the
    // monotonic clock); else when it arrived here.
    const Loop::Seconds now = sampleTimeNow();
    presented_ = (presented <= now && now - presented < 1.0) ? presented : now;
    // The next copy at once, into the other buffer, unless the pictures are all in use.
    if (stalled_) dropFrame();
    else request();
}

void WlrootsScreenStream::failedCopy() {
    dropFrame();
    copyingInto_ = -1;
    ++failures_;
}

void WlrootsScreenStream::lose(const std::string& text) {
    dead_ = true;
    handlers_.stopped(text);
}

std::vector<Rect> WlrootsScreenStream::hidden(const ShmBuffer& buffer) const {
    std::vector<Rect> hidden;
    if (!ownAreas_ || isEmpty(logical_)) return hidden;
    // A scaled output has more pixels than layout points; edges round outward, so that no
    // pixel of a window's edge shows.
    const double sx = static_cast<double>(buffer.width()) / static_cast<double>(logical_.width);
    const double sy = static_cast<double>(buffer.height()) / static_cast<double>(logical_.height);
    for (const Rect& area : ownAreas_()) {
        const double left = std::max<double>(area.x - logical_.x, 0) * sx;
        const double top = std::max<double>(area.y - logical_.y, 0) * sy;
        const double right = std::min<double>(area.x + area.width - logical_.x, logical_.width) * sx;
        const double bottom = std::min<double>(area.y + area.height - logical_.y, logical_.height) * sy;
        const auto x = static_cast<std::int64_t>(std::floor(left)), y = static_cast<std::int64_t>(std::floor(top));
        const Rect r{x, y, static_cast<std::int64_t>(std::ceil(right)) - x,
                     static_cast<std::int64_t>(std::ceil(bottom)) - y};
        if (!isEmpty(r)) hidden.push_back(r);
    }
    return hidden;
}

void WlrootsScreenStream::tick() {
    if (dead_) return;
    if (!connection_->pump()) return lose(compositorLostText);
    const Loop::Seconds offerBy = sampleTimeNow() + turnOfferWait;
    while (frame_ && copyingInto_ < 0 && refusal_.empty()) {
        const Loop::Seconds left = offerBy - sampleTimeNow();
        if (left <= 0) break;
        if (!connection_->wait(static_cast<int>(left * 1000) + 1)) return lose(compositorLostText);
    }
    if (outputGone_) return lose(outputGoneText);
    if (!refusal_.empty()) return lose(refusal_);
    if (!frame_ && !stalled_) {
        if (failures_ > failuresTolerated) return lose(copyFailingText);
        request();
    }

    SourceChanges changes;
    changes.damaged = fresh_ && damaged_;
    fresh_ = damaged_ = false;
    const Loop::Seconds now = sampleTimeNow();
    if (!stage_->note(std::move(changes))) {
        handlers_.screen(ScreenSample{SampleStatus::idle, nullptr, now});
        return;
    }
    if (newest_ < 0) return;  // due, and the copy is on its way
    std::shared_ptr<Picture> picture = stage_->freePicture();
    stalled_ = !picture;
    if (!picture) return;  // every picture is still held downstream: the copy waits in its buffer
    ShmBuffer& buffer = *buffers_[newest_];
    if (inverted_[newest_]) flipRows(buffer);
    newest_ = -1;
    const BgraView view{buffer.pixels(), buffer.stride(), buffer.width(), buffer.height()};
    const bool composed = stage_->compose(view, hidden(buffer), *picture);
    if (!frame_) request();  // after a stall
    if (composed) handlers_.screen(ScreenSample{SampleStatus::complete, std::move(picture), presented_});
}

}  // namespace tidewell::wlroots
