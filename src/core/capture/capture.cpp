#include "core/capture/capture.h"

#include <algorithm>
#include <utility>

#include "core/capture/capture_settings.h"
#include "core/capture/worker_queue.h"

namespace tidewell {

// Work posted to queue_ may hold a plain `this`: the queue is owned here and joined in the
// destructor before any other member goes, so no task can outlive the object. Work posted to
// the main loop holds the object weakly.

struct Capture::Private {};

std::shared_ptr<Capture> Capture::create(CaptureServices services) {
    auto capture = std::make_shared<Capture>(Private{}, std::move(services));
    capture->self_ = capture;
    return capture;
}

Capture::Capture(Private, CaptureServices services) : services_(std::move(services)) {
    queue_ = services_.makeQueue ? services_.makeQueue() : std::make_unique<WorkerQueue>("tidewell.capture");
}

// The queue's work hands pictures to the encode worker, whose failures post back onto the queue:
// close that way back first, then stop the queue, then the worker.
Capture::~Capture() {
    stop();
    {
        std::lock_guard lock(backMutex_);
        backOpen_ = false;
    }
    queue_.reset();
    encodeWorker_.reset();
}

void Capture::start(std::uint32_t display, Quality quality, bool sound, bool useVideo) {
    if (stopped_ || started_) return;
    started_ = true;
    queue_->post([this, display, quality, sound, useVideo] { begin(display, quality, sound, useVideo); });
}

void Capture::stop() {
    stopped_ = true;
    std::unique_ptr<ScreenStream> stream;
    std::unique_ptr<SystemAudioStream> audio;
    {
        std::lock_guard lock(streamMutex_);
        stream.swap(stream_);
        audio.swap(audioStream_);
    }
    if (stream) stream->stop();
    if (audio) audio->stop();
}

void Capture::acknowledge() {
    queue_->post([this] { acknowledged(); });
}

void Capture::begin(std::uint32_t display, Quality quality, bool sound, bool useVideo) {
    quality_ = quality;
    pacer_ = FramePacer(frameInterval(quality));
    std::vector<DisplayInfo> displays;
    try {
        displays = services_.displays->list();
    } catch (const ScreenError& error) {
        fail(error.what());
        return;
    }
    if (stopped_) return;
    const auto shown = std::find_if(displays.begin(), displays.end(), [&](const DisplayInfo& d) { return d.id == display; });
    if (shown == displays.end()) return;

    const Rect& bounds = shown->bounds;
    const OutputSize size = outputSize(static_cast<double>(bounds.width), static_cast<double>(bounds.height), shown->scale, quality);
    if (size.width <= 0 || size.height <= 0) return;

    if (useVideo) encoder_ = Encoder::create(size.width, size.height, quality, services_.compressors);
    if (encoder_) {
        if (services_.jpegWriters) workerJpeg_ = services_.jpegWriters();
        auto job = [this](const std::shared_ptr<const Picture>& picture, Loop::Seconds time) { compress(picture, time); };
        encodeWorker_ = services_.makeEncodeWorker ? services_.makeEncodeWorker(job)
                                                   : std::make_unique<ThreadEncodeWorker>(job);
    }
    video_ = encoder_ != nullptr;
    if (services_.jpegWriters) jpegWriter_ = services_.jpegWriters();

    StreamSettings settings;
    settings.display = display;
    settings.width = size.width;
    settings.height = size.height;
    settings.frameInterval = frameInterval(quality);
    settings.layout = encoder_ ? PixelLayout::i420 : PixelLayout::bgra;
    settings.cursor = true;
    settings.queueDepth = static_cast<int>(window);
    settings.ownWindows = services_.ownWindows;

    StreamHandlers handlers;
    handlers.screen = [this](const ScreenSample& sample) { screenSample(sample); };
    handlers.stopped = [this](const std::string& text) { fail(text); };

    std::unique_ptr<ScreenStream> stream;
    std::unique_ptr<SystemAudioStream> audio;
    try {
        stream = services_.screens->open(settings, *queue_, std::move(handlers));
        if (sound && services_.systemAudio) audio = openAudio();
    } catch (const ScreenError& error) {
        if (stream) stream->stop();  // a run with sound runs with sound or not at all
        fail(error.what());
        return;
    }
    std::unique_lock lock(streamMutex_);
    if (stopped_) {
        lock.unlock();
        stream->stop();  // stopped while the streams were starting
        if (audio) audio->stop();
        return;
    }
    stream_ = std::move(stream);
    audioStream_ = std::move(audio);
}

std::unique_ptr<SystemAudioStream> Capture::openAudio() {
    SystemAudioHandlers handlers;
    handlers.chunk = [this](std::span<const std::uint8_t> bytes) { audioChunk(bytes); };
    handlers.failed = [this](const std::string& text) { fail(text); };
    return services_.systemAudio->open(*queue_, std::move(handlers));
}

// A sample waits as `latest` while three frames are unacknowledged, while the encoder works on
// a picture, or until the frame interval has passed since the last frame: newest wins before
// encoding, never after (skipping an encoded P-frame would break the device's decoder). Idle
// samples carry the time too, so a waiting picture goes out on the first tick that is due even
// when the screen has settled, and a settled picture is refined (refine()).
void Capture::screenSample(const ScreenSample& sample) {
    if (stopped_) return;
    now_ = std::max(now_, sample.time);
    if (sample.status == SampleStatus::complete && sample.picture) {
        latest_ = sample.picture;  // the one it replaces is never encoded
        latestTime_ = sample.time;
        changedAt_ = sample.time;
        shown_.reset();  // back to the stream's pool: the new picture supersedes it
        refinementsLeft_ = refinements;
        refinementRestarted_ = false;
    }
    encodeLatest();
}

void Capture::encodeLatest() {
    if (stopped_ || outstanding_ >= window || encoding_ >= encoderDepth || !pacer_.due(now_)) return;
    if (!latest_) {
        if (refine()) pacer_.sent(now_);
        return;
    }
    pacer_.sent(now_);
    auto picture = std::move(latest_);
    latest_.reset();
    if (encodeWorker_) shown_ = picture;
    encode(std::move(picture), latestTime_);
}

// Repeats of a still picture only help a video encoder, which refines on each; JPEG frames
// would come out the same.
bool Capture::refine() {
    if (!shown_ || now_ - changedAt_ < settleTime) return false;
    // A key frame among the repeats (one is due every 45 frames) starts over at the rate
    // control's quality of the moment, which can be coarse: the repeats begin again, once.
    if (keyFrameSent_ && !refinementRestarted_ && refinementsLeft_ < refinements) {
        refinementsLeft_ = refinements;
        refinementRestarted_ = true;
    }
    if (!video_ || refinementsLeft_ <= 0) {
        shown_.reset();  // done: the stream's pool may have it back
        return false;
    }
    --refinementsLeft_;
    encode(shown_, now_);
    return true;
}

void Capture::encode(std::shared_ptr<const Picture> picture, Loop::Seconds time) {
    ++outstanding_;
    published();
    if (encodeWorker_) {
        ++encoding_;
        encodeWorker_->submit(std::move(picture), time);
        return;
    }
    jpeg(*picture);
}

// On the encode worker. A frame goes out as H.264 only while no frame has failed: after a gap
// the device's decoder would lack the reference of every later P-frame. Once video is off the
// worker turns the pictures still coming to it into JPEG itself, so frames keep their order.
void Capture::compress(const std::shared_ptr<const Picture>& picture, Loop::Seconds time) {
    const bool sent = !stopped_ && compressed(*picture, time);
    // Done with this picture: let the queue hand over the newest waiting one.
    --encoding_;
    std::lock_guard lock(backMutex_);
    if (!backOpen_) return;
    if (sent) {
        queue_->post([this] { encodeLatest(); });
    } else {
        queue_->post([this] { acknowledged(); });  // nothing was sent
    }
}

bool Capture::compressed(const Picture& picture, Loop::Seconds time) {
    if (video_) {
        auto bytes = encoder_->encode(picture, time);
        keyFrameSent_ = bytes && encoder_->lastWasKey();
        if (bytes && video_) {
            deliver(std::move(*bytes));
            return true;
        }
        video_ = false;  // no frame: JPEG for this image and the rest of the run
    }
    std::optional<Bytes> bytes;
    if (workerJpeg_) bytes = workerJpeg_->write(picture, jpegQuality(quality_));
    if (!bytes) return false;
    deliver(std::move(*bytes));
    return true;
}

void Capture::jpeg(const Picture& picture) {
    std::optional<Bytes> bytes;
    if (jpegWriter_) bytes = jpegWriter_->write(picture, jpegQuality(quality_));
    if (bytes) {
        deliver(std::move(*bytes));
    } else {
        acknowledged();  // nothing was sent, so nothing will be acknowledged
    }
}

void Capture::acknowledged() {
    outstanding_ = std::max<std::int64_t>(outstanding_ - 1, 0);
    published();
    encodeLatest();
}

void Capture::audioChunk(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > maxAudioChunk || stopped_) return;
    services_.loop->post([self = self_, chunk = Bytes(bytes.begin(), bytes.end())]() mutable {
        auto capture = self.lock();
        if (capture && !capture->stopped_ && capture->audio) capture->audio(std::move(chunk));
    });
}

void Capture::deliver(Bytes bytes) {
    services_.loop->post([self = self_, bytes = std::move(bytes)]() mutable {
        auto capture = self.lock();
        if (capture && !capture->stopped_ && capture->frame) capture->frame(std::move(bytes));
    });
}

void Capture::fail(std::string text) {
    services_.loop->post([self = self_, text = std::move(text)]() mutable {
        auto capture = self.lock();
        if (capture && !capture->stopped_ && capture->failed) capture->failed(std::move(text));
    });
}

void Capture::published() { outstandingSeen_ = outstanding_; }

}  // namespace tidewell
