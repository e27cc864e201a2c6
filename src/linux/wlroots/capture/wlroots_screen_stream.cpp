#include "linux/wlroots/capture/wlroots_screen_stream.h"

#include <wayland-client.h>

#include <chrono>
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

Loop::Seconds steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
                                         TaskQueue& queue, StreamHandlers handlers)
    : connection_(WaylandConnection::open(waylandDisplay)), settings_(settings), handlers_(std::move(handlers)) {
    if (!connection_) throw ScreenError(compositorLostText);
    registry_ = std::make_unique<OutputRegistry>(*connection_);
    output_ = registry_->output(settings_.display);
    if (!output_) throw ScreenError(outputGoneText);
    registry_->onChange([this] { outputGone_ = registry_->output(settings_.display) != output_; });
    manager_.reset(static_cast<zwlr_screencopy_manager_v1*>(
        registry_->bind("zwlr_screencopy_manager_v1", &zwlr_screencopy_manager_v1_interface, 3)));
    shm_.reset(static_cast<wl_shm*>(registry_->bind("wl_shm", &wl_shm_interface, 1)));
    if (!manager_ || !shm_) throw ScreenError("The Wayland compositor offers no screen copies (wlroots screencopy).");
    withDamage_ = zwlr_screencopy_manager_v1_get_version(manager_.get()) >= 2;

    // The first offer tells the output's size in pixels, which the stage is made for.
    request();
    const Loop::Seconds until = steadySeconds() + offerWaitMs / 1000.0;
    while (copy_ == Copy::none && refusal_.empty() && steadySeconds() < until)
        if (!connection_->wait(100)) throw ScreenError(compositorLostText);
    if (!refusal_.empty()) throw ScreenError(refusal_);
    if (copy_ == Copy::none || !buffer_) throw ScreenError(copyFailingText);
    if (settings_.width <= 0 || settings_.height <= 0 || settings_.width > buffer_->width() ||
        settings_.height > buffer_->height())
        throw ScreenError(outputGoneText);
    // The compositor draws the cursor in (overlay_cursor), so the stage never does; queueDepth
    // pictures in all: while the consumer holds every one, copies wait in the buffer.
    stage_.emplace(StageSettings{buffer_->width(), buffer_->height(), settings_.width, settings_.height,
                                 settings_.layout, false, settings_.queueDepth});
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
    frame_.reset(zwlr_screencopy_manager_v1_capture_output(manager_.get(), settings_.cursor ? 1 : 0, output_));
    zwlr_screencopy_frame_v1_add_listener(frame_.get(), &FrameEvents::listener, this);
    copy_ = Copy::none;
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
    if (buffer_ && (buffer_->width() != offer_.width || buffer_->height() != offer_.height ||
                    buffer_->stride() != offer_.stride || buffer_->format() != offer_.format)) {
        // The output changed its mode under a running stream: the stage was made for the old one.
        if (stage_) {
            refusal_ = outputGoneText;
            return;
        }
        buffer_.reset();
    }
    if (!buffer_) buffer_ = ShmBuffer::create(shm_.get(), offer_.format, offer_.width, offer_.height, offer_.stride);
    if (!buffer_) {
        refusal_ = "The screen can’t be read: no shared memory for the copy.";
        return;
    }
    damage_.clear();
    if (withDamage_) zwlr_screencopy_frame_v1_copy_with_damage(frame_.get(), buffer_->buffer());
    else zwlr_screencopy_frame_v1_copy(frame_.get(), buffer_->buffer());
    copy_ = Copy::copying;
    wl_display_flush(connection_->get());
}

void WlrootsScreenStream::arrived(Loop::Seconds presented) {
    dropFrame();
    copy_ = Copy::ready;
    fresh_ = true;
    failures_ = 0;
    // The presentation time, where the compositor's clock is this one (wlroots uses the
    // monotonic clock); else when it arrived here.
    const Loop::Seconds now = steadySeconds();
    presented_ = (presented <= now && now - presented < 1.0) ? presented : now;
}

void WlrootsScreenStream::failedCopy() {
    dropFrame();
    copy_ = Copy::none;
    ++failures_;
}

void WlrootsScreenStream::lose(const std::string& text) {
    dead_ = true;
    handlers_.stopped(text);
}

void WlrootsScreenStream::tick() {
    if (dead_) return;
    if (!connection_->pump()) return lose(compositorLostText);
    if (outputGone_) return lose(outputGoneText);
    if (!refusal_.empty()) return lose(refusal_);
    if (copy_ == Copy::none && !frame_) {
        if (failures_ > failuresTolerated) return lose(copyFailingText);
        request();
    }

    SourceChanges changes;
    // Without damage reports every copy counts as a change.
    changes.damaged = fresh_ && (!withDamage_ || !damage_.empty());
    fresh_ = false;
    const Loop::Seconds now = steadySeconds();
    if (!stage_->note(std::move(changes))) {
        handlers_.screen(ScreenSample{SampleStatus::idle, nullptr, now});
        if (copy_ == Copy::ready) request();
        return;
    }
    if (copy_ != Copy::ready) return;  // due, and the copy is on its way
    std::shared_ptr<Picture> picture = stage_->freePicture();
    if (!picture) return;  // every picture is still held downstream: the copy waits in the buffer
    if (yInvert_) flipRows(*buffer_);
    const BgraView view{buffer_->pixels(), buffer_->stride(), buffer_->width(), buffer_->height()};
    const bool composed = stage_->compose(view, {}, *picture);
    const Loop::Seconds presented = presented_;
    request();  // the buffer is free for the next copy
    if (composed) handlers_.screen(ScreenSample{SampleStatus::complete, std::move(picture), presented});
}

}  // namespace tidewell::wlroots
