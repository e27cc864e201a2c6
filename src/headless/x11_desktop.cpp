#include "headless/x11_desktop.h"

namespace tidewell {
namespace {

class CaptureRunOver : public CaptureRun, public std::enable_shared_from_this<CaptureRunOver> {
public:
    explicit CaptureRunOver(std::unique_ptr<ScreenCapture> capture) : capture_(std::move(capture)) {}
    void wire() {
        std::weak_ptr<CaptureRunOver> self = weak_from_this();
        capture_->frame = [self](Bytes bytes) {
            if (auto run = self.lock()) run->frame(std::move(bytes));
        };
        capture_->audio = [self](Bytes bytes) {
            if (auto run = self.lock()) run->audio(std::move(bytes));
        };
        capture_->failed = [self](const std::string& text) {
            if (auto run = self.lock()) run->failed(text);
        };
    }
    void start(std::uint32_t display, Quality quality, bool sound, bool useVideo) override {
        capture_->start(display, quality, sound, useVideo);
    }
    void stop() override { capture_->stop(); }
    void acknowledge() override { capture_->acknowledge(); }

private:
    std::unique_ptr<ScreenCapture> capture_;
};

}  // namespace

std::optional<Bounds> X11Desktop::bounds(std::uint32_t display) {
    const auto found = screens_.bounds(display);
    if (!found) return std::nullopt;
    return Bounds{found->x, found->y, found->width, found->height};
}

std::shared_ptr<CaptureRun> X11Desktop::newCapture() {
    auto run = std::make_shared<CaptureRunOver>(screens_.newCapture());
    run->wire();
    return run;
}

}  // namespace tidewell
