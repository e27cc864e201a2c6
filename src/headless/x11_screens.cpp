/*
 * Lists the X displays and makes screen captures of them for callers that see only the types of
 * its header. One set of services is filled in at construction and serves every capture made
 * later, and its X11Displays object also answers the queries about screens. Each capture is
 * wrapped in an adapter that passes calls down to the run and hands the run's frames, sound and
 * failures back up through the wrapper's own callbacks.
 */
#include "headless/x11_screens.h"

#include "capture/capture.h"
#include "capture/x11_displays.h"
#include "capture/x11_screen_source.h"
#include "video/turbojpeg_writer.h"
#include "video/x264_compressor.h"

namespace tidewell {
namespace {

class CaptureOver : public ScreenCapture {
public:
    explicit CaptureOver(std::shared_ptr<Capture> capture) : capture_(std::move(capture)) {
        // The run calls these on the main thread only, never after stop().
        capture_->frame = [this](Bytes bytes) { frame(std::move(bytes)); };
        // Looks up this wrapper's `audio` at the time of the call, so a caller may set or replace
        // its callbacks after construction; until then the empty defaults swallow the data.
        capture_->audio = [this](Bytes bytes) { audio(std::move(bytes)); };
        capture_->failed = [this](std::string text) { failed(text); };
    }
    // The run is shared and its callbacks hold a bare `this`, so it has to be stopped before the
    // wrapper goes, or a late frame would reach a destroyed object.
    ~CaptureOver() override { capture_->stop(); }
    void start(std::uint32_t display, Quality quality, bool sound, bool useVideo) override {
        capture_->start(display, quality, sound, useVideo);
    }
    void stop() override { capture_->stop(); }
    void acknowledge() override { capture_->acknowledge(); }

private:
    std::shared_ptr<Capture> capture_;
};

}  // namespace

struct X11Screens::State {
    std::shared_ptr<X11Displays> displays;
    CaptureServices services;
};

X11Screens::X11Screens(Loop& loop) : state_(std::make_unique<State>()) {
    state_->displays = std::make_shared<X11Displays>();
    state_->services.loop = &loop;
    state_->services.displays = state_->displays;
    state_->services.screens = std::make_shared<X11ScreenSource>();
    state_->services.compressors = x264Compressors();
    state_->services.jpegWriters = turboJpegWriters();
}

X11Screens::~X11Screens() = default;

std::vector<Screen> X11Screens::screens() {
    try {
        return screensOf(state_->displays->list());
    } catch (const std::exception&) {
        // A failed listing looks the same to the caller as a machine without displays.
        return {};
    }
}

std::uint32_t X11Screens::mainDisplay() { return state_->displays->mainDisplay(); }

// Lists the displays afresh on each call, so the answer follows a changed layout. An unknown id
// and a failed listing both give nullopt.
std::optional<DisplayBounds> X11Screens::bounds(std::uint32_t display) {
    try {
        for (const auto& d : state_->displays->list()) {
            if (d.id == display)
                return DisplayBounds{static_cast<double>(d.bounds.x), static_cast<double>(d.bounds.y),
                                     static_cast<double>(d.bounds.width), static_cast<double>(d.bounds.height)};
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

bool X11Screens::screenAccess() { return state_->displays->screenAccess(); }

std::unique_ptr<ScreenCapture> X11Screens::newCapture() {
    return std::make_unique<CaptureOver>(Capture::create(state_->services));
}

}  // namespace tidewell
