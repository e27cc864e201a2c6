// The capture run on fakes: the queue and the main loop run only when the test says so.
#include "core/capture/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_displays.h"
#include "fakes/fake_encode_worker.h"
#include "fakes/fake_h264_compressor.h"
#include "fakes/fake_jpeg_writer.h"
#include "fakes/fake_loop.h"
#include "fakes/fake_screen_stream.h"
#include "fakes/fake_system_audio.h"
#include "fakes/fake_task_queue.h"

namespace tidewell {
namespace {

using testing::FakeDisplays;
using testing::FakeH264Log;
using testing::FakeJpegLog;
using testing::FakeLoop;
using testing::FakeScreenSource;
using testing::FakeTaskQueue;
using testing::completeSample;
using testing::idleSample;

// Holds the fakes a capture is built from and collects what it hands out. A sample given to the
// fake stream becomes work on the queue, goes through the encode worker, and comes back over the
// loop into `frames`. Since neither queue nor loop runs by itself, a test can stop, acknowledge or
// destroy the capture between any two of these steps.
class CaptureTest : public ::testing::Test {
public:
    std::shared_ptr<Capture> make() {
        CaptureServices services;
        services.loop = &loop;
        services.displays = displays;
        services.screens = screens;
        services.systemAudio = sounds;
        services.compressors = testing::fakeCompressors(h264);
        services.jpegWriters = testing::fakeJpegWriters(jpegs);
        // Looks up makeWorker when the capture asks for a worker, so a test that wants another
        // kind must replace the member before it starts the run.
        services.makeEncodeWorker = [this](EncodeWorker::Job job) { return makeWorker(std::move(job)); };
        // The queue's ownership passes to the caller; the fixture keeps a bare pointer for running
        // it. Each new queue replaces that pointer, and it is good only while its owner keeps the
        // queue.
        services.makeQueue = [this] {
            auto queue = std::make_unique<FakeTaskQueue>();
            this->queue = queue.get();
            return queue;
        };
        auto capture = Capture::create(services);
        // The callbacks write into the fixture's own vectors, which collect across runs: a test
        // with several runs clears them or compares against an earlier count.
        capture->frame = [this](Bytes bytes) { frames.push_back(std::move(bytes)); };
        capture->audio = [this](Bytes bytes) { chunks.push_back(std::move(bytes)); };
        capture->failed = [this](std::string text) { failures.push_back(std::move(text)); };
        return capture;
    }

    // Runs the queue, then the main thread.
    void settle() {
        // Repeats until a pass finds nothing, because a task may queue another. The loop comes
        // second since finished frames are handed to it from the queue; work that the loop puts
        // back on the queue waits for the next settle().
        while (queue->runPending() > 0) {}
        loop.drain();
    }

    // Returns with the stream already open, which the deliver functions need, as they use
    // screens->last(). Display 1 has to be in the fake list.
    std::shared_ptr<Capture> running(Quality quality = Quality::balanced, bool useVideo = true, bool sound = false) {
        auto capture = make();
        capture->start(1, quality, sound, useVideo);
        settle();
        return capture;
    }

    // Each sample a second after the one before, far apart enough for every quality's pacing.
    void deliver(std::uint8_t shade) {
        clock += 1;
        deliverAt(shade, clock);
    }
    void deliverAt(std::uint8_t shade, double time) {
        // The sample takes the size and pixel layout the capture asked the stream for, so it suits
        // both the H.264 and the JPEG path.
        const auto& s = screens->last().settings;
        screens->last().deliver(completeSample(s.width, s.height, shade, time, s.layout));
    }

    // Delivers a changed screen at each time, acknowledging every frame at once; returns the
    // times whose sample became a frame.
    std::vector<double> framesFor(const std::vector<double>& times) {
        // Acknowledges through capture(), which is `current`: the test must store its run there
        // and not just in a local. The shade wraps after 255, which still makes each picture
        // differ from the one before.
        std::vector<double> sent;
        std::uint8_t shade = 0;
        for (const double time : times) {
            const std::size_t before = frames.size();
            deliverAt(++shade, time);
            settle();
            if (frames.size() > before) sent.push_back(time);
            // Frees the window again before the next time, so that a missing frame is the work of
            // pacing and not of outstanding frames. The settle() after it lets the acknowledgement
            // take effect first.
            for (std::size_t i = before; i < frames.size(); ++i) capture()->acknowledge();
            settle();
        }
        return sent;
    }

    // Idle ticks every 1/60 s from `from` to `to`; frames are acknowledged as they come unless
    // `acknowledging` is false.
    void idleTicks(double from, double to, bool acknowledging = true) {
        // The end time is exclusive. With acknowledging on, the run must be in `current`, as for
        // framesFor().
        for (double time = from; time < to; time += 1.0 / 60) {
            const std::size_t before = frames.size();
            screens->last().deliver(idleSample(time));
            settle();
            if (acknowledging)
                for (std::size_t i = before; i < frames.size(); ++i) capture()->acknowledge();
            settle();
        }
    }

    // FF D8 is the start-of-image marker that opens a JPEG file.
    static bool isJpeg(const Bytes& b) { return b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8; }
    static bool isH264(const Bytes& b) { return !b.empty() && b[0] == h264FrameMark; }

    FakeLoop loop;
    FakeTaskQueue* queue = nullptr;
    std::function<std::unique_ptr<EncodeWorker>(EncodeWorker::Job)> makeWorker = testing::inlineEncodeWorker;
    std::shared_ptr<FakeDisplays> displays = std::make_shared<FakeDisplays>();
    std::shared_ptr<FakeScreenSource> screens = std::make_shared<FakeScreenSource>();
    std::shared_ptr<testing::FakeSystemAudioSource> sounds = std::make_shared<testing::FakeSystemAudioSource>();
    std::shared_ptr<FakeH264Log> h264 = std::make_shared<FakeH264Log>();
    std::shared_ptr<FakeJpegLog> jpegs = std::make_shared<FakeJpegLog>();
    std::vector<Bytes> frames;
    std::vector<Bytes> chunks;
    std::vector<std::string> failures;
    double clock = 0;
    // Declared after the loop, the fakes and the vectors, so it is destroyed before them: a
    // capture left running at the end of a test is torn down while all that its callbacks reach
    // still exists.
    std::shared_ptr<Capture> current;
    std::shared_ptr<Capture>& capture() { return current; }
};

TEST_F(CaptureTest, StreamIsConfiguredFromTheQualityAndTheDisplay) {
    struct Case {
        Quality quality;
        bool useVideo;
        bool sound;
        int width, height;
        double interval;
        PixelLayout layout;
    };
    // The wanted display is second in the list and differs in size from the first, so choosing by
    // position instead of by id would show up in the width and height.
    displays->displays = {{7, "Left", {0, 0, 1280, 1024}, 1.0}, {1, "Right", {1280, 0, 1920, 1080}, 1.0}};
    for (const Case& c : {Case{Quality::balanced, true, false, 1600, 900, 1.0 / 60, PixelLayout::i420},
                          Case{Quality::economy, true, true, 960, 540, 1.0 / 15, PixelLayout::i420},
                          Case{Quality::sharp, false, false, 1920, 1080, 1.0 / 60, PixelLayout::bgra}}) {
        SCOPED_TRACE(static_cast<int>(c.quality));
        // `opened` counts over all three runs, so each case looks at the difference it made.
        const int soundsBefore = sounds->opened;
        auto capture = running(c.quality, c.useVideo, c.sound);
        const StreamSettings& s = screens->last().settings;
        EXPECT_EQ(s.display, 1u);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_DOUBLE_EQ(s.frameInterval, c.interval);
        EXPECT_EQ(s.layout, c.layout);
        EXPECT_EQ(sounds->opened - soundsBefore, c.sound ? 1 : 0);  // system audio beside the screen
        EXPECT_TRUE(s.cursor);
        EXPECT_EQ(capture->usingVideo(), c.useVideo);
    }
    ASSERT_EQ(h264->built.size(), 2u);  // none for the run without video
    // The frame rate is the inverse of the stream's interval: 1/60 s gives 60 here, and 1/15 s
    // gives 15 in the next one.
    EXPECT_EQ(h264->built[0], (H264Settings{1600, 900, 5'000'000, 60, 45, 2}));
    EXPECT_EQ(h264->built[1], (H264Settings{960, 540, 1'200'000, 15, 45, 2}));
}

TEST_F(CaptureTest, ThreeOutstandingFramesHoldBackTheNewestSampleOnly) {
    auto capture = running();
    for (std::uint8_t shade : {1, 2, 3}) deliver(shade);
    settle();
    ASSERT_EQ(frames.size(), 3u);
    // The window is full, so these go no further than the waiting place: 12 replaces 11, and so on
    // until 15 is left.
    for (std::uint8_t shade : {11, 12, 13, 14, 15}) deliver(shade);
    settle();
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_EQ(h264->shades.size(), 3u);  // waiting samples are not encoded

    // Outstanding drops from three to two, the waiting sample goes out, and the count is back at
    // three.
    capture->acknowledge();
    settle();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(h264->shades.back(), 15);  // exactly the fifth, the newest
    EXPECT_EQ(capture->outstanding(), 3);

    capture->acknowledge();  // nothing waits any more
    settle();
    EXPECT_EQ(frames.size(), 4u);
    EXPECT_EQ(capture->outstanding(), 2);
}

TEST_F(CaptureTest, SamplesArrivingWhileTheEncoderIsBusyLeaveOnlyTheNewestToEncode) {
    testing::HeldEncodeWorker* worker = nullptr;
    // A held worker finishes a job only on finishOne(), which keeps the encoder busy for as long
    // as the test likes. The capture owns the worker; the bare pointer is for the test to drive
    // it.
    makeWorker = [&](EncodeWorker::Job job) {
        auto held = std::make_unique<testing::HeldEncodeWorker>(std::move(job));
        worker = held.get();
        return held;
    };
    auto capture = running();
    ASSERT_TRUE(worker);
    for (std::uint8_t shade : {1, 2, 3, 4}) deliver(shade);
    settle();
    EXPECT_EQ(worker->held(), 1u);  // the one being encoded; 2 and 3 were replaced by 4
    ASSERT_TRUE(worker->finishOne());
    settle();
    EXPECT_EQ(worker->held(), 1u);  // the newest went in as soon as there was room
    while (worker->finishOne()) settle();
    EXPECT_EQ(h264->shades, (std::vector<std::uint8_t>{1, 4}));
    EXPECT_EQ(frames.size(), 2u);
    // Neither frame was acknowledged, and the two samples that were replaced took no place in the
    // window.
    EXPECT_EQ(capture->outstanding(), 2);
}

// Ticks of a timer due every interval that does not make up late ticks by more than one: every
// seventh runs late by more than an interval, and the next one follows a few microseconds after.
std::vector<double> ticksWithCatchUps(double interval, double seconds) {
    std::vector<double> times;
    double due = 100;
    for (int k = 0; due < 100 + seconds; ++k) {
        // At 1/60 s the fourth tick is due at 100.05 and runs at 100.075, by when the fifth, due
        // at 100.0667, is late as well.
        const double ran = due + (k % 7 == 3 ? 1.5 * interval : 5e-6);
        times.push_back(ran);
        // A tick cannot run before the one ahead of it, so the fifth becomes due at 100.075 and
        // runs 5 µs later. Without the max it would get a time before the fourth's, and the list
        // would no longer ascend.
        due = std::max(due + interval, ran);
    }
    return times;
}

TEST_F(CaptureTest, FramesKeepTheFrameIntervalThroughCatchUpTicks) {
    struct Case { Quality quality; double interval; std::size_t most; };
    // Ten seconds hold 150 intervals of 1/15 s, and with a frame at both ends that makes 151; at
    // 1/60 s it is 601. The ticks cover 10.06 s, so that a full ten-second span fits in.
    for (const Case& c : {Case{Quality::economy, 1.0 / 15, 151}, Case{Quality::balanced, 1.0 / 60, 601}}) {
        SCOPED_TRACE(c.most);
        current = running(c.quality);
        const std::vector<double> sent = framesFor(ticksWithCatchUps(c.interval, 10.06));
        // In any ten seconds, no more than the rate allows.
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // `end` is the first frame later than ten seconds after frame i, so the difference
            // counts the frames in that span, both ends included.
            const auto end = std::upper_bound(sent.begin(), sent.end(), sent[i] + 10.0);
            EXPECT_LE(static_cast<std::size_t>(end - sent.begin()) - i, c.most) << "from " << sent[i];
        }
        for (std::size_t i = 1; i < sent.size(); ++i)
            EXPECT_GT(sent[i] - sent[i - 1], c.interval / 2) << "frames at " << sent[i - 1] << " and " << sent[i];
        // The late ticks cost frames, but pacing keeps most of them.
        EXPECT_GT(sent.size(), c.most * 8 / 10);
        current->stop();
        frames.clear();
    }
}

TEST_F(CaptureTest, TicksThatJitterByLessThanTheSlackAllBecomeFrames) {
    current = running(Quality::balanced);
    std::vector<double> times;
    unsigned jitter = 1;
    for (int k = 0; k < 600; ++k) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same jitter on
        // every run.
        jitter = jitter * 1103515245u + 12345u;
        // Neighbouring ticks may lie anywhere from about 13.7 to 19.7 ms apart, so a rule that
        // demanded the full 16.7 ms since the last frame would lose some of them.
        times.push_back(100 + k / 60.0 + double(jitter % 3000) * 1e-6);  // up to 3 ms late
    }
    // The very same doubles come back from framesFor(), so exact comparison is right here.
    EXPECT_EQ(framesFor(times), times);
}

TEST_F(CaptureTest, PictureThatCameTooSoonGoesOutOnTheNextDueTickEvenIfIdle) {
    auto capture = running(Quality::economy);
    deliverAt(1, 50);
    settle();
    capture->acknowledge();
    deliverAt(2, 50.01);  // well within 1/15 s
    settle();
    EXPECT_EQ(frames.size(), 1u);
    // Still early: 0.03 s after the first frame, where economy asks for 0.0667 s. The idle sample
    // brings a new time but must not push out the kept picture.
    screens->last().deliver(idleSample(50.03));
    settle();
    EXPECT_EQ(frames.size(), 1u);
    // One full interval after the first frame. The shade 2 expected below shows that it is the
    // kept picture which goes out, as the idle tick names none.
    screens->last().deliver(idleSample(50 + 1.0 / 15));
    settle();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(h264->shades, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(CaptureTest, SettledPictureIsEncodedAgainAFewTimesAndNoMore) {
    current = running();
    deliverAt(7, 10);
    settle();
    current->acknowledge();
    // Stops 10 ms short of the settle time, with every frame acknowledged, so that only the
    // stillness rule can be what holds the repeats back.
    idleTicks(10 + 1.0 / 60, 10 + Capture::settleTime - 0.01);
    EXPECT_EQ(frames.size(), 1u);  // not yet still long enough
    idleTicks(10 + Capture::settleTime, 14);
    ASSERT_EQ(frames.size(), std::size_t{1 + Capture::refinements});
    EXPECT_EQ(h264->shades, std::vector<std::uint8_t>(1 + Capture::refinements, 7));
    EXPECT_GE(h264->times[1], 10 + Capture::settleTime);
    // Repeats are paced like other frames: more than half of balanced's 1/60 s apart. The check
    // starts at the second repeat, since the gap before the first is the settle time.
    for (std::size_t i = 2; i < h264->times.size(); ++i) EXPECT_GT(h264->times[i] - h264->times[i - 1], 1.0 / 120);
    for (const Bytes& frame : frames) EXPECT_TRUE(isH264(frame));
}

TEST_F(CaptureTest, NewPictureEndsTheRepeatsOfTheOldOneAndStartsItsOwn) {
    current = running();
    deliverAt(7, 10);
    settle();
    current->acknowledge();
    idleTicks(10 + Capture::settleTime, 10 + Capture::settleTime + 0.05);  // three repeats
    const std::size_t repeatsOfFirst = frames.size() - 1;
    ASSERT_GT(repeatsOfFirst, 0u);
    // Some repeats must still be due when the new picture comes, or the test would not show that
    // they are dropped.
    ASSERT_LT(repeatsOfFirst, std::size_t(Capture::refinements));
    deliverAt(8, 11);
    settle();
    current->acknowledge();
    idleTicks(11 + 1.0 / 60, 14);
    // The old picture's unused repeats are gone, and the new one gets its full number, not the
    // rest of the old count.
    std::vector<std::uint8_t> expected(1 + repeatsOfFirst, 7);
    expected.insert(expected.end(), 1 + Capture::refinements, 8);
    EXPECT_EQ(h264->shades, expected);
}

TEST_F(CaptureTest, KeyFrameAmongTheRepeatsStartsThemOverOnce) {
    // Positions count encoder calls from zero, and call 0 is the picture itself, so 5 is the fifth
    // repeat. That key frame starts the count again, and the second one falls on the last repeat
    // of the new count. Were it to start the count over as well, more than the expected 1 + 5 +
    // refinements calls would follow.
    h264->keysAt = {5, 5 + Capture::refinements};  // the fifth repeat, and the one that many later
    current = running();
    deliverAt(7, 10);
    settle();
    current->acknowledge();
    idleTicks(10 + 1.0 / 60, 14);
    EXPECT_EQ(h264->shades.size(), std::size_t{1 + 5 + Capture::refinements});
}

TEST_F(CaptureTest, RepeatsWaitForTheAcknowledgementsAndNeverHappenForJpeg) {
    current = running();
    deliverAt(7, 10);
    settle();
    // With nothing acknowledged, the picture and its repeats share the one window of outstanding
    // frames, which ends the repeats early.
    idleTicks(10 + Capture::settleTime, 12, false);
    EXPECT_EQ(frames.size(), std::size_t(Capture::window));  // the first and two repeats
    EXPECT_EQ(current->outstanding(), Capture::window);
    current->acknowledge();
    idleTicks(12, 12.1, false);
    EXPECT_EQ(frames.size(), std::size_t(Capture::window + 1));
    current->stop();

    // JPEG from the start, and JPEG after the encoder dropped the first frame.
    for (const bool useVideo : {false, true}) {
        frames.clear();
        // The log goes on counting calls from run to run, so its present length is the position of
        // the next call. Without video the encoder is not called and the value has no effect.
        h264->dropAt = static_cast<int>(h264->shades.size());  // the next call
        current = running(Quality::balanced, useVideo);
        deliverAt(7, 20);
        settle();
        current->acknowledge();
        idleTicks(20 + 1.0 / 60, 22);
        // Two seconds of idle ticks with room in the window, and still a single frame: a JPEG is
        // complete by itself and is not refined.
        ASSERT_EQ(frames.size(), 1u) << useVideo;
        EXPECT_TRUE(isJpeg(frames[0]));
        current->stop();
    }
}

TEST_F(CaptureTest, AcknowledgementWithNothingOutstandingStaysAtZero) {
    auto capture = running();
    // If these took the count to -2, the samples below would find room for five frames, and all
    // four would go out.
    capture->acknowledge();
    capture->acknowledge();
    settle();
    EXPECT_EQ(capture->outstanding(), 0);
    for (std::uint8_t shade : {1, 2, 3, 4}) deliver(shade);
    settle();
    EXPECT_EQ(frames.size(), 3u);  // the window is still three, not five
}

TEST_F(CaptureTest, IdleAndEmptySamplesAreDropped) {
    auto capture = running();
    screens->last().deliver(idleSample());
    // Marked complete but with no picture: it must neither reach the encoder nor take a place in
    // the window.
    screens->last().deliver(ScreenSample{SampleStatus::complete, nullptr, 0});
    settle();
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(capture->outstanding(), 0);
}

TEST_F(CaptureTest, StopBeforeTheStartingStepRunsCreatesNoStreamAndReportsNothing) {
    displays->failure = "The X display can’t be opened.";  // would be reported if start went on
    auto capture = make();
    capture->start(1, Quality::balanced, false, true);
    // The queue has not run yet, so the starting step finds the run already stopped before it
    // reads the displays.
    capture->stop();
    settle();
    EXPECT_TRUE(screens->streams.empty());
    EXPECT_TRUE(failures.empty());
}

TEST_F(CaptureTest, StopWhileTheDisplaysAreReadCreatesNoStream) {
    auto capture = make();
    // Stops from inside the starting step, just as the display list is read. The list itself is
    // fine, so the step has to look again at whether it was stopped before it opens a stream.
    displays->onList = [&] { capture->stop(); };
    capture->start(1, Quality::balanced, false, true);
    settle();
    EXPECT_TRUE(screens->streams.empty());
    EXPECT_TRUE(failures.empty());
}

TEST_F(CaptureTest, FramesQueuedBeforeStopNeverArrive) {
    auto capture = running();
    deliver(1);
    deliver(2);
    capture->acknowledge();
    while (queue->runPending() > 0) {}  // frames now wait on the main thread
    capture->stop();
    // A sample that the platform sends late, after stop. It has to be dropped as well as the
    // frames already on their way.
    screens->last().deliver(completeSample(1600, 900, 3));
    settle();
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(screens->last().stops, 1);
    capture->stop();  // idempotent
    EXPECT_EQ(screens->last().stops, 1);
}

TEST_F(CaptureTest, EncoderThatDropsAFrameTurnsThatFrameAndTheRestIntoJpeg) {
    // Counted from zero, so the second picture is the one dropped.
    h264->dropAt = 1;
    auto capture = running(Quality::sharp);
    for (std::uint8_t shade : {1, 2, 3}) deliver(shade);
    settle();
    // Three frames fill the window, so without these the fourth picture would wait.
    for (int i = 0; i < 3; ++i) capture->acknowledge();
    deliver(4);
    settle();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(isH264(frames[0]));
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(isJpeg(frames[i])) << i;
    // The fake writer puts the picture's shade right after the two marker bytes.
    EXPECT_EQ(frames[1][2], 2);  // the dropped image itself went out as JPEG
    EXPECT_EQ(h264->shades.size(), 2u);  // the encoder was not asked again
    EXPECT_FALSE(capture->usingVideo());
    ASSERT_FALSE(jpegs->calls.empty());
    EXPECT_DOUBLE_EQ(jpegs->calls[0].quality, 0.88);
    EXPECT_EQ(jpegs->calls[0].width, 1920);  // the stream's output size: native, below the target
    EXPECT_EQ(jpegs->calls[0].height, 1080);

    // The next run builds a new encoder.
    capture->stop();
    frames.clear();
    // No call has the position -1, so this encoder drops nothing. The log is shared with the first
    // run, whose setting would otherwise still stand.
    h264->dropAt = -1;
    auto next = running(Quality::sharp);
    deliver(9);
    settle();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(isH264(frames[0]));
}

TEST_F(CaptureTest, EncoderThatCannotBeBuiltMeansJpegFromTheStart) {
    h264->refuse = true;
    auto capture = running(Quality::economy);
    // Video was asked for, yet the stream is opened with JPEG's layout: whether an encoder can be
    // had must be settled before the stream's settings are.
    EXPECT_EQ(screens->last().settings.layout, PixelLayout::bgra);
    deliver(5);
    settle();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(isJpeg(frames[0]));
    EXPECT_DOUBLE_EQ(jpegs->calls.at(0).quality, 0.46);
}

TEST_F(CaptureTest, JpegThatCannotBeMadeCountsAsAcknowledged) {
    jpegs->fail = true;
    auto capture = running(Quality::balanced, false);
    // Two more than the window holds. Had the failed ones kept their places, the fourth and fifth
    // would not have been tried.
    for (std::uint8_t shade : {1, 2, 3, 4, 5}) deliver(shade);
    settle();
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(capture->outstanding(), 0);
    EXPECT_EQ(jpegs->calls.size(), 5u);  // every sample was tried, none held back
}

TEST_F(CaptureTest, AudioChunksPassUnconvertedWithinTheSizeLimit) {
    auto capture = running(Quality::balanced, true, true);
    struct Case { std::size_t size; bool passes; };
    // The limit of 65,536 bytes is inclusive. One byte more, or no bytes at all, means the chunk
    // is dropped whole and not cut down.
    for (const Case& c : {Case{65'536, true}, Case{65'537, false}, Case{0, false}, Case{1, true}}) {
        std::vector<std::uint8_t> bytes(c.size);
        // Steps of 7 run through all 256 byte values before repeating, so bytes that were swapped,
        // shifted or rescaled would not compare equal.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        chunks.clear();
        sounds->last().deliver(bytes);
        settle();
        ASSERT_EQ(chunks.size(), c.passes ? 1u : 0u) << c.size;
        if (c.passes) {
            EXPECT_EQ(chunks[0], bytes);
        }
    }
}

TEST_F(CaptureTest, PlatformFailuresReachFailedUnlessStopped) {
    struct Case {
        const char* what;
        std::function<void(CaptureTest&)> arrange;
        bool stopFirst;
        bool reported;
        bool sound = false;
    };
    const std::string text = "The X display connection was lost.";
    const std::vector<Case> cases = {
        {"displays unreadable", [&](CaptureTest& t) { t.displays->failure = text; }, false, true},
        {"stream cannot open", [&](CaptureTest& t) { t.screens->failure = text; }, false, true},
        {"stream cannot open, stopped", [&](CaptureTest& t) { t.screens->failure = text; }, true, false},
        {"system audio cannot open", [&](CaptureTest& t) { t.sounds->failure = text; }, false, true, true},
        {"system audio cannot open, stopped", [&](CaptureTest& t) { t.sounds->failure = text; }, true, false, true},
        {"system audio broken, run without sound", [&](CaptureTest& t) { t.sounds->failure = text; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh fakes, so that one case's failure does not carry over to the next. They must be in
        // place before arrange() sets the failure and make() hands them to the capture.
        displays = std::make_shared<FakeDisplays>();
        screens = std::make_shared<FakeScreenSource>();
        sounds = std::make_shared<testing::FakeSystemAudioSource>();
        failures.clear();
        c.arrange(*this);
        auto capture = make();
        capture->start(1, Quality::balanced, c.sound, true);
        // Runs the queue alone: a failure is then waiting on the loop, and a stop at this point
        // must still keep it from being reported.
        while (queue->runPending() > 0) {}
        if (c.stopFirst) capture->stop();
        loop.drain();
        EXPECT_EQ(failures, c.reported ? std::vector<std::string>{text} : std::vector<std::string>{});
        // A run that could not start its sound does not keep its screen stream running.
        if (c.sound && !screens->streams.empty()) {
            EXPECT_EQ(screens->last().stops, 1);
        }
    }
}

TEST_F(CaptureTest, SystemAudioRunsBesideTheScreenAndEndsWithIt) {
    auto capture = running(Quality::balanced, true, true);
    ASSERT_EQ(sounds->opened, 1);
    ASSERT_EQ(screens->opened, 1);
    sounds->last().deliver({1, 2, 3, 4});
    settle();
    EXPECT_EQ(chunks, (std::vector<Bytes>{{1, 2, 3, 4}}));

    capture->stop();
    EXPECT_EQ(sounds->last().stops, 1);
    EXPECT_EQ(screens->last().stops, 1);
    // The fake can still deliver after it was stopped, standing in for a chunk that was on its way
    // at that moment.
    sounds->last().deliver({5, 6, 7, 8});
    settle();
    EXPECT_EQ(chunks.size(), 1u);  // nothing after stop
}

TEST_F(CaptureTest, SystemAudioThatStopsByItselfIsReported) {
    auto capture = running(Quality::balanced, true, true);
    // The sound source ends on its own, without stop(); its text reaches `failed` unchanged, as
    // the screen stream's does.
    sounds->last().end("This computer’s sound capture stopped.");
    settle();
    EXPECT_EQ(failures, std::vector<std::string>{"This computer’s sound capture stopped."});
}



TEST_F(CaptureTest, StreamEndedByThePlatformIsReported) {
    auto capture = running();
    screens->last().end("The X display connection was lost.");
    settle();
    EXPECT_EQ(failures, std::vector<std::string>{"The X display connection was lost."});
}

TEST_F(CaptureTest, DisplayThatIsNotConnectedFinishesSilently) {
    auto capture = make();
    // The list can be read but has no display 42. Unlike an unreadable list, this is not reported
    // as a failure, so the caller hears nothing.
    capture->start(42, Quality::balanced, false, true);
    settle();
    EXPECT_TRUE(screens->streams.empty());
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(frames.empty());
}

TEST_F(CaptureTest, NothingIsDeliveredAfterTheCaptureIsGone) {
    auto capture = running();
    deliver(1);
    // Brings the frame as far as the loop and no further.
    while (queue->runPending() > 0) {}
    // Drops the test's only reference, so the task waiting on the loop must cope with a capture
    // that is gone. settle() would not do here, as it runs the queue, which belonged to the
    // capture.
    capture.reset();
    loop.drain();
    EXPECT_TRUE(frames.empty());
}

}  // namespace
}  // namespace tidewell

#include "fakes/thread_loop.h"

namespace tidewell {
namespace {

// The real capture queue and encode worker threads, with fakes around them.
TEST(CaptureThreads, FramesArriveInOrderThroughTheRealQueueAndWorker) {
    testing::ThreadLoop loop;
    auto displays = std::make_shared<testing::FakeDisplays>();
    auto screens = std::make_shared<testing::FakeScreenSource>();
    auto h264 = std::make_shared<testing::FakeH264Log>();
    // makeQueue and makeEncodeWorker are left unset, which gives the run its real threads. No
    // sound source is set either, as the run starts without sound.
    CaptureServices services;
    services.loop = &loop;
    services.displays = displays;
    services.screens = screens;
    services.compressors = testing::fakeCompressors(h264);
    services.jpegWriters = testing::fakeJpegWriters(std::make_shared<testing::FakeJpegLog>());
    auto capture = Capture::create(services);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::uint8_t> shades;
    capture->frame = [&](Bytes bytes) {
        // The callback does not run in step with the test body, so both reach `shades` under this
        // lock.
        std::lock_guard lock(m);
        shades.push_back(bytes.back());  // the fake compressor's unit ends with the picture's shade
        cv.notify_all();
    };
    loop.run([&] { capture->start(1, Quality::balanced, false, true); });
    std::unique_lock lock(m);
    // Bounds only for a broken run; the test never waits on timing otherwise.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The stream is opened on another thread, and last() needs it to be there. The lock is let go
    // around the sleep so that it does not hold up the callback.
    while (screens->opened == 0 && std::chrono::steady_clock::now() < deadline) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
    ASSERT_EQ(screens->opened, 1);
    // The window holds three frames, so none has to be acknowledged first. Times of 1, 2 and 3 s
    // keep pacing out of it.
    for (std::uint8_t shade : {1, 2, 3}) screens->last().deliver(testing::completeSample(1600, 900, shade, shade));
    // The lock is held up to here and released by the wait, so no frame can slip in unnoticed
    // between check and sleep.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return shades.size() == 3; }));
    EXPECT_EQ(shades, (std::vector<std::uint8_t>{1, 2, 3}));
    // The frame callback needs this mutex; if the test kept it, a callback waiting for it could
    // hold up the loop before it reached the stop below.
    lock.unlock();
    // More work in flight while the capture goes away: must end cleanly.
    capture->acknowledge();
    screens->last().deliver(testing::completeSample(1600, 900, 4, 4));
    loop.run([&] { capture->stop(); });
    // Released by hand while the mutex, the condition variable and `shades` still exist. They are
    // declared after the capture, so at the end of the scope they would go first, with the
    // callback still referring to them.
    capture.reset();
}

}  // namespace
}  // namespace tidewell
