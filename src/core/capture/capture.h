#pragma once
// One capture run: one display as H.264 or JPEG frames (and optionally system audio), paced by
// the device's acknowledgements. Sample handling and frame bookkeeping run on the run's own
// serial queue ("tidewell.capture"); frame, audio and failed are called on the main thread.
// A Capture is never restarted: the owner makes a fresh one per run.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/capture/encode_worker.h"
#include "core/capture/encoder.h"
#include "core/capture/frame_pacer.h"
#include "core/platform/displays.h"
#include "core/platform/jpeg_writer.h"
#include "core/platform/loop.h"
#include "core/platform/screen_stream.h"
#include "core/platform/system_audio.h"
#include "core/platform/task_queue.h"
#include "core/protocol/bytes.h"
#include "core/protocol/records.h"
#include "core/sharing/parts.h"

namespace tidewell {

// What a capture run needs from the platform. Shared by every run of the process.
struct CaptureServices {
    Loop* loop = nullptr;  // the main thread; outlives every Capture
    std::shared_ptr<Displays> displays;
    std::shared_ptr<ScreenSource> screens;
    // Started beside the screen stream for runs with sound; empty: runs have no sound.
    std::shared_ptr<SystemAudioSource> systemAudio;
    H264CompressorFactory compressors;
    JpegWriterFactory jpegWriters;
    // The host's own top-level windows, masked out of the picture. Thread-safe; may be empty.
    std::function<std::vector<std::uint32_t>()> ownWindows;
    // The run's serial queue; empty means a WorkerQueue thread named "tidewell.capture".
    // Tests pass a queue they run by hand.
    std::function<std::unique_ptr<TaskQueue>()> makeQueue;
    // Where H.264 encoding runs; empty means a ThreadEncodeWorker ("tidewell.encode").
    std::function<std::unique_ptr<EncodeWorker>(EncodeWorker::Job)> makeEncodeWorker;
};

class Capture : public CaptureRun, public std::enable_shared_from_this<Capture> {
public:
    // Frames handed on and not yet acknowledged before new samples wait.
    static constexpr std::int64_t window = 3;
    // Pictures at the encoder at once: only the one being encoded. A picture waiting behind it
    // would be as old as the encoding is long when its turn came (a key frame at 2560x1440 on
    // two processors takes about 50 ms); the newest sample taken when the encoder is free is
    // fresher. Measured there: capture-to-frame p95 from 41-51 ms to 22-23 ms, 51-57 fps.
    static constexpr int encoderDepth = 1;
    // Once the screen has been still this long, the last picture goes to the encoder again,
    // up to `refinements` times at the frame rate: each repeat codes part of what the first
    // pass left out, so a page that stopped scrolling sharpens instead of staying as coarse as
    // its last moving frame. Measured at 5 Mbit/s: a scrolled page at 1600x900 from 22.0 to
    // 31.6 dB in 10 repeats and 33 dB in 20; a screen full of small print at 1280x800 from
    // 12 to 23-25 dB in 30 (the rate control pays back the key frame first). Repeats of a
    // picture that is already fine come out nearly empty. Longer than the gaps between key
    // strokes, so typing does not set it off at every key.
    static constexpr Loop::Seconds settleTime = 0.25;
    static constexpr int refinements = 30;

    static std::shared_ptr<Capture> create(CaptureServices services);
    ~Capture() override;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // frame, audio and failed: set before start(); invoked on the main thread, never after stop().

    // Main thread. Asynchronous: looks up the display and starts the stream on the queue.
    // A display id that is not connected finishes silently; failures arrive through `failed`.
    void start(std::uint32_t display, Quality quality, bool sound, bool useVideo) override;
    // Main thread; idempotent. Nothing reaches the callbacks afterwards.
    void stop() override;
    // Any thread: the device has seen one frame.
    void acknowledge() override;

    // For tests and benchmarks: frames handed on and not yet acknowledged (read on the queue).
    std::int64_t outstanding() const { return outstandingSeen_.load(); }
    // True while frames go out as H.264.
    bool usingVideo() const { return video_.load(); }

    struct Private;  // construction token
    Capture(Private, CaptureServices services);

private:
    // Queue side.
    void begin(std::uint32_t display, Quality quality, bool sound, bool useVideo);
    std::unique_ptr<SystemAudioStream> openAudio();  // throws ScreenError
    void screenSample(const ScreenSample& sample);
    void encode(std::shared_ptr<const Picture> picture, Loop::Seconds time);
    void encodeLatest();
    bool refine();
    void compress(const std::shared_ptr<const Picture>& picture, Loop::Seconds time);  // encode worker
    bool compressed(const Picture& picture, Loop::Seconds time);                        // encode worker
    void jpeg(const Picture& picture);
    void audioChunk(std::span<const std::uint8_t> bytes);
    void acknowledged();
    void deliver(Bytes bytes);
    void fail(std::string text);
    void published();

    CaptureServices services_;
    std::unique_ptr<TaskQueue> queue_;
    std::weak_ptr<Capture> self_;
    std::atomic<bool> stopped_{false};
    bool started_ = false;  // main thread

    // Set on the queue before the stream starts; then used by the encode worker only. quality_
    // too is set before and only read afterwards.
    std::unique_ptr<Encoder> encoder_;
    std::unique_ptr<EncodeWorker> encodeWorker_;
    std::unique_ptr<JpegWriter> workerJpeg_;  // the worker's own, after the switch to JPEG
    // The first encoder failure turns this off for good (any thread reads it).
    std::atomic<bool> video_{false};
    std::atomic<int> encoding_{0};  // pictures handed to the encode worker and not done yet
    std::atomic<bool> keyFrameSent_{false};  // the last H.264 frame was a key frame
    std::mutex backMutex_;  // the encode worker posting back onto the queue
    bool backOpen_ = true;

    // Queue only.
    Quality quality_ = Quality::balanced;
    std::unique_ptr<JpegWriter> jpegWriter_;
    std::shared_ptr<const Picture> latest_;
    Loop::Seconds latestTime_ = 0;
    Loop::Seconds changedAt_ = 0;            // the newest complete sample's time
    std::shared_ptr<const Picture> shown_;   // the last picture encoded, while nothing newer came
    int refinementsLeft_ = 0;
    bool refinementRestarted_ = false;
    Loop::Seconds now_ = 0;  // the newest sample's time
    FramePacer pacer_;
    std::int64_t outstanding_ = 0;

    std::atomic<std::int64_t> outstandingSeen_{0};

    std::mutex streamMutex_;
    std::unique_ptr<ScreenStream> stream_;
    std::unique_ptr<SystemAudioStream> audioStream_;
};

}  // namespace tidewell
