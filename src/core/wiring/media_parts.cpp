/*
 * Builds the capture and intercom adapters and connects the callbacks of the objects they wrap.
 * Frames, sound and failures flow from the wrapped object through a weak pointer to the adapter,
 * then to whatever callback the controller set there.
 */
#include "wiring/media_parts.h"

namespace tidewell {
namespace {

class CapturePart : public CaptureRun, public std::enable_shared_from_this<CapturePart> {
public:
    explicit CapturePart(std::shared_ptr<Capture> capture) : capture_(std::move(capture)) {}

    // Separate from the constructor because weak_from_this() is still empty there; call it once a
    // shared_ptr owns the part. A strong pointer in these lambdas would form a cycle, as the part
    // owns the capture.
    void wire() {
        std::weak_ptr<CapturePart> self = weak_from_this();
        capture_->frame = [self](Bytes bytes) {
            if (auto part = self.lock()) part->frame(std::move(bytes));
        };
        capture_->audio = [self](Bytes bytes) {
            if (auto part = self.lock()) part->audio(std::move(bytes));
        };
        capture_->failed = [self](std::string text) {
            if (auto part = self.lock()) part->failed(text);
        };
    }

    void start(std::uint32_t display, Quality quality, bool sound, bool useVideo) override {
        capture_->start(display, quality, sound, useVideo);
    }
    void stop() override { capture_->stop(); }
    void acknowledge() override { capture_->acknowledge(); }

private:
    std::shared_ptr<Capture> capture_;
};

}  // namespace

CaptureRunFactory captureRuns(CaptureServices services) {
    return [services = std::move(services)]() -> std::shared_ptr<CaptureRun> {
        // Runs on each call of the factory, so no two runs share a Capture.
        auto part = std::make_shared<CapturePart>(Capture::create(services));
        part->wire();
        return part;
    };
}

std::shared_ptr<IntercomPart> IntercomPart::create(std::shared_ptr<Intercom> intercom) {
    auto part = std::make_shared<IntercomPart>(std::move(intercom));
    // Weak for the same reason as in wire(): the part owns the intercom, whose callbacks would
    // otherwise keep the part alive.
    std::weak_ptr<IntercomPart> self = part;
    part->intercom_->update = [self] {
        if (auto held = self.lock()) held->update();
    };
    part->intercom_->send = [self](const Message& message) {
        if (auto held = self.lock()) held->send(message);
    };
    return part;
}

}  // namespace tidewell
