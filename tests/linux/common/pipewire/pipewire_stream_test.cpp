// The PipeWire screen stream against a producer of the tests' own in the test desktop's private
// PipeWire daemon: what arrives is what was drawn, damage, the cursor from metadata, stopping
// while frames flow, and the producer going away.
#include "linux/common/pipewire/pipewire_stream.h"

#include <gtest/gtest.h>
#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>
#include <spa/param/video/raw.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "core/capture/worker_queue.h"
#include "decoding/picture_image.h"
#include "linux/common/pipewire/test_producer.h"

namespace tidewell::common {
namespace {

using testing::imageOf;

using testing::Image;
using testing::ProducedCursor;
using testing::TestProducer;

// The limit for a single wait, not for a test. It is only used up when something fails to arrive.
constexpr auto patience = std::chrono::seconds(10);


// The image through I420 and back, as the reference conversion does it.
Image throughI420(const Image& image) {
    // I420 keeps one chroma sample for each 2 x 2 pixels, so a picture that went through it never
    // equals the drawing exactly. Sending the expected image the same way, and back through the
    // same imageOf() as the received ones, lets the tests ask for zero differences.
    Picture picture(PixelLayout::i420, image.width, image.height);
    libyuv::ARGBToI420(image.bgra.data(), image.width * 4, picture.plane(0), picture.stride(0), picture.plane(1),
                       picture.stride(1), picture.plane(2), picture.stride(2), image.width, image.height);
    return imageOf(picture);
}

// Red, green and blue as 0xRRGGBB, from bytes stored blue first; alpha is left out. Bytes 30, 20,
// 10 give 0x0A141E. The position is not checked, so it must lie within the image.
std::uint32_t colourAt(const Image& image, int x, int y) {
    const std::uint8_t* p = &image.bgra[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Pixels (colour only) where the two differ, inside `area` or (outside) everywhere but there.
int differences(const Image& a, const Image& b, Rect area, bool inside) {
    // The loops follow the size of `a` and expect `b` to be no smaller. An `a` without pixels
    // gives 0, which would pass for equality; that is why tests assert the size of a received
    // picture.
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // With an empty area and `inside` false nothing is left out, which is how the tests
            // compare whole images.
            if (contains(area, Point{double(x), double(y)}) != inside) continue;
            if (colourAt(a, x, y) != colourAt(b, x, y)) ++count;
        }
    }
    return count;
}

// The consumer's side: every sample kept, waited for on the test's thread.
struct Received {
    // Guards the plain members, which the handlers write and the test's thread reads. The three
    // atomics below are used without it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Image> pictures;
    // Holding the pointer keeps the stream from using that picture again, which is how a slow
    // encoder is imitated.
    std::vector<std::shared_ptr<const Picture>> held;  // when holding
    bool hold = false;
    int idle = 0;
    // The idle count at the moment the stream stopped, -1 until then. If `idle` is higher later
    // on, a sample came after the end.
    int idleAtStop = -1;
    std::vector<std::string> stops;
    // These three check stop(): whether a handler is running at this moment, how many began after
    // stop() had returned, and the test's mark that it has returned.
    std::atomic<bool> inHandler{false};
    std::atomic<int> afterStop{0};
    std::atomic<bool> stopReturned{false};

    StreamHandlers handlers() {
        StreamHandlers h;
        // The handlers keep a plain pointer to this object, so it has to outlive the stream. As a
        // fixture member it does, the streams being local to the tests.
        h.screen = [this](const ScreenSample& sample) {
            inHandler = true;
            if (stopReturned) ++afterStop;
            {
                std::lock_guard lock(mutex);
                if (sample.status == SampleStatus::idle) {
                    ++idle;
                } else {
                    // The pixels are converted into an image of our own inside the handler, so a
                    // later picture drawn into the same memory can't change what was kept.
                    pictures.push_back(imageOf(*sample.picture));
                    if (hold) held.push_back(sample.picture);
                }
            }
            changed.notify_all();
            inHandler = false;
        };
        h.stopped = [this](const std::string& text) {
            if (stopReturned) ++afterStop;
            {
                std::lock_guard lock(mutex);
                stops.push_back(text);
                idleAtStop = idle;
            }
            changed.notify_all();
        };
        return h;
    }
    template <typename P>
    bool waitFor(P done) {
        // `done` runs with the mutex held. It reads the members directly; calling count() or
        // picture() from it would lock the same mutex twice.
        std::unique_lock lock(mutex);
        // The condition is looked at again only when a handler has notified. For conditions on the
        // producer, such as sent(), it is the idle samples that bring about the next look.
        return changed.wait_for(lock, patience, [&] { return done(); });
    }
    // Waits for picture number n (counting from 1) and returns it.
    Image picture(std::size_t n) {
        // After a timeout an empty image comes back, and the caller's check of its size reports
        // the failure.
        if (!waitFor([&] { return pictures.size() >= n; })) return {};
        std::lock_guard lock(mutex);
        return pictures[n - 1];
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return pictures.size();
    }
};

// A unix socket connected to the daemon, as the portal hands one out.
int remoteSocket() {
    const char* dir = std::getenv("PIPEWIRE_RUNTIME_DIR");
    // The descriptor belongs to the caller, who closes it once the stream has been made.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The directory is the one SetUp() puts in the environment, so this is meant for use inside a
    // PipeWireScreen test.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s/pipewire-0", dir);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class PipeWireScreen : public ::testing::Test {
protected:
    void SetUp() override {
        const char* runtime = std::getenv("TIDEWELL_TEST_GNOME_RUNTIME");
        if (!std::getenv("TIDEWELL_TEST_GNOME") || !runtime)
            GTEST_SKIP() << "no test PipeWire daemon (TIDEWELL_TEST_GNOME unset)";
        // Has to be set before a test makes its producer or stream, so that they meet in the test
        // desktop's daemon and not in that of the user's session.
        setenv("PIPEWIRE_RUNTIME_DIR", runtime, 1);
    }

    StreamSettings settings(int width, int height, PixelLayout layout) {
        StreamSettings s;
        s.width = width;
        s.height = height;
        s.layout = layout;
        return s;
    }

    std::unique_ptr<PipeWireStream> open(TestProducer& producer, StreamSettings s, int remoteFd = -1) {
        auto stream = std::make_unique<PipeWireStream>(PipeWireTarget{producer.node(), remoteFd}, s, queue,
                                                       received.handlers());
        // A frame sent before the two are connected would reach nobody, and a test waiting for
        // picture 1 would wait in vain. With this wait here, tests can send right after open().
        EXPECT_TRUE(producer.waitStreaming());
        return stream;
    }

    WorkerQueue queue{"test.capture"};
    Received received;
};

// 16 x 16 with the hot spot at (3, 5): opaque white but for a transparent first column, so
// whatever the shape covers shows at once if it is left behind or drawn out of place.
testing::CursorShape whiteCursor() {
    // The colour bytes of the first column are cleared along with the alpha, as premultiplied
    // pixels require. That leaves 15 x 16 opaque pixels.
    testing::CursorShape shape{16, 16, 3, 5, std::vector<std::uint8_t>(16 * 16 * 4, 255)};
    for (int y = 0; y < 16; ++y) std::fill_n(&shape.rgba[std::size_t(y * 16) * 4], 4, 0);
    return shape;
}

// Where whiteCursor() is opaque with its hot spot at (x, y).
Rect whiteArea(int x, int y) { return {x - 2, y - 5, 15, 16}; }

// Only positions inside the image count, so an area that sticks out gives its visible part. With
// the hot spot at (100, 80) the white area spans x from 98 to 112 and y from 75 to 90, 240 pixels.
int whitePixels(const Image& image, Rect area) {
    int count = 0;
    for (auto y = area.y; y < area.y + area.height; ++y)
        for (auto x = area.x; x < area.x + area.width; ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && colourAt(image, int(x), int(y)) == 0xFFFFFFu) ++count;
    return count;
}

TEST_F(PipeWireScreen, PicturesAreWhatTheProducerDrewInEveryPixelFormatItMaySend) {
    struct Case {
        const char* name;
        std::uint32_t format;
        PixelLayout layout;
        bool portalSocket;
    };
    // Beside the pixel orders, the cases cover both output layouts and both ways to the daemon: by
    // the runtime directory, and by a socket handed in.
    for (const Case& c : {Case{"BGRx to I420", SPA_VIDEO_FORMAT_BGRx, PixelLayout::i420, false},
                          Case{"BGRx to BGRA, through a remote socket", SPA_VIDEO_FORMAT_BGRx, PixelLayout::bgra, true},
                          Case{"BGRA", SPA_VIDEO_FORMAT_BGRA, PixelLayout::bgra, false},
                          Case{"RGBx", SPA_VIDEO_FORMAT_RGBx, PixelLayout::bgra, false},
                          Case{"xRGB", SPA_VIDEO_FORMAT_xRGB, PixelLayout::bgra, false},
                          Case{"xBGR to I420", SPA_VIDEO_FORMAT_xBGR, PixelLayout::i420, false}}) {
        SCOPED_TRACE(c.name);
        // All cases share one `received`, and pictures are asked for by number. Left uncleared,
        // picture(1) would be the first case's for every case.
        received.pictures.clear();
        TestProducer producer({320, 240, c.format, true, false});
        ASSERT_NE(producer.node(), 0u);
        const int fd = c.portalSocket ? remoteSocket() : -1;
        if (c.portalSocket) {
            ASSERT_GE(fd, 0);
        }
        auto stream = open(producer, settings(320, 240, c.layout), fd);
        if (fd >= 0) ::close(fd);  // the stream has its own
        // The second pattern shows that a new frame replaces the last one and is not merely the
        // first picture delivered again.
        for (int seed = 0; seed < 2; ++seed) {
            const Image drawn = testing::testPattern(320, 240, seed);
            producer.send(drawn, {{0, 0, 320, 240}});
            const Image got = received.picture(std::size_t(seed) + 1);
            ASSERT_EQ(got.width, 320);
            ASSERT_EQ(got.height, 240);
            // A BGRA picture must equal the drawing itself; an I420 one can only equal the drawing
            // after the same conversion.
            const Image expected = c.layout == PixelLayout::i420 ? throughI420(drawn) : drawn;
            EXPECT_EQ(differences(got, expected, {}, false), 0) << "seed " << seed;
        }
        stream->stop();
    }
}

TEST_F(PipeWireScreen, PicturesAreScaledToTheOutputSize) {
    TestProducer producer({320, 240, 0, true, false});
    auto stream = open(producer, settings(160, 120, PixelLayout::i420));
    const Image drawn = testing::testPattern(320, 240);
    producer.send(drawn);
    const Image got = received.picture(1);
    ASSERT_EQ(got.width, 160);
    ASSERT_EQ(got.height, 120);
    Image expected{160, 120, std::vector<std::uint8_t>(160u * 4 * 120)};
    // The reference takes the steps in this order: scaled in BGRA with the bilinear filter, then
    // converted to I420. Another filter or order would round differently, and the comparison
    // allows no difference.
    libyuv::ARGBScale(drawn.bgra.data(), 320 * 4, 320, 240, expected.bgra.data(), 160 * 4, 160, 120,
                      libyuv::kFilterBilinear);
    EXPECT_EQ(differences(got, throughI420(expected), {}, false), 0);
}

// The buffer of a damage-only frame holds new content everywhere; only the listed areas may show.
TEST_F(PipeWireScreen, DamagedAreasAloneAreTakenFromAFrameThatListsThem) {
    const Rect first{10, 20, 50, 40}, second{200, 100, 64, 64};
    const Image before = testing::testPattern(320, 240, 0), after = testing::testPattern(320, 240, 3);
    TestProducer producer({320, 240, 0, true, false});
    auto stream = open(producer, settings(320, 240, PixelLayout::bgra));
    producer.send(before, {{0, 0, 320, 240}});
    // The whole first picture has to be right, because the next one is composed on top of it.
    ASSERT_EQ(differences(received.picture(1), before, {}, false), 0);

    producer.send(after, {first, second});
    const Image got = received.picture(2);
    ASSERT_EQ(got.width, 320);
    // These two checks say which area failed; the comparison with `expected` further down covers
    // the whole picture, including that nothing outside the areas was taken.
    EXPECT_EQ(differences(got, after, first, true), 0);
    EXPECT_EQ(differences(got, after, second, true), 0);
    Image expected = before;
    for (const Rect& r : {first, second})
        for (auto y = r.y; y < r.y + r.height; ++y)
            std::copy_n(&after.bgra[std::size_t(y * 320 + r.x) * 4], r.width * 4, &expected.bgra[std::size_t(y * 320 + r.x) * 4]);
    EXPECT_EQ(differences(got, expected, {}, false), 0);

    // Damage out of the frame is clipped, not followed.
    producer.send(before, {{300, 220, 500, 500}, {-40, -40, 50, 50}});
    // In a 320 x 240 frame the first area is cut to the 20 x 20 pixels at (300, 220), and the
    // second, which reaches from -40 to 10, to the 10 x 10 in the top left corner.
    const Image clipped = received.picture(3);
    EXPECT_EQ(differences(clipped, before, {300, 220, 20, 20}, true), 0);
    EXPECT_EQ(differences(clipped, before, {0, 0, 10, 10}, true), 0);
    // The space between the two clipped areas must still show the previous composition, with its
    // two patches of `after`.
    EXPECT_EQ(differences(clipped, expected, {10, 10, 290, 210}, true), 0);
}

TEST_F(PipeWireScreen, AProducerWithoutDamageMetadataIsTakenWhole) {
    TestProducer producer({320, 240, 0, false, false});
    auto stream = open(producer, settings(320, 240, PixelLayout::bgra));
    producer.send(testing::testPattern(320, 240, 0));
    ASSERT_EQ(received.picture(1).width, 320);
    const Image after = testing::testPattern(320, 240, 5);
    // This area has no metadata to travel in, so the stream can't know of it. Keeping the old
    // pixels outside the 8 x 8 corner would show as differences.
    producer.send(after, {{0, 0, 8, 8}});
    EXPECT_EQ(differences(received.picture(2), after, {}, false), 0);
}

TEST_F(PipeWireScreen, TheCursorFromMetadataIsDrawnWhereItIsAndNowhereElse) {
    const Image drawn = testing::testPattern(320, 240, 1);
    TestProducer producer({320, 240, 0, true, true});
    auto stream = open(producer, settings(320, 240, PixelLayout::bgra));
    producer.send(drawn, {{0, 0, 320, 240}}, ProducedCursor{true, 100, 80, whiteCursor()});
    Image got = received.picture(1);
    ASSERT_EQ(got.width, 320);
    EXPECT_EQ(whitePixels(got, whiteArea(100, 80)), 15 * 16);
    // Everything around the white area is the drawing unchanged, the transparent column at x = 97
    // included.
    EXPECT_EQ(differences(got, drawn, whiteArea(100, 80), false), 0);

    // Cursor-only buffers: the cursor moves, the shape stays, where it was is clean again;
    // half off the frame it is clipped.
    struct Move {
        int x, y, visible;
    };
    int n = 1;
    // The step from 250 to 251 makes old and new place overlap but for one column, which has to be
    // restored. At (315, 236) the area starts at (313, 231), leaving 320 - 313 = 7 columns and 240
    // - 231 = 9 rows; at (1, 2) it starts at (-1, -3), leaving 14 and 13.
    for (const Move& m : {Move{250, 150, 15 * 16}, Move{251, 150, 15 * 16}, Move{315, 236, 7 * 9}, Move{1, 2, 14 * 13}}) {
        producer.sendCursor(ProducedCursor{true, m.x, m.y, std::nullopt});
        // Each cursor-only buffer is expected to make one picture, so the number goes up by one
        // per move.
        got = received.picture(std::size_t(++n));
        EXPECT_EQ(whitePixels(got, whiteArea(m.x, m.y)), m.visible) << m.x << "," << m.y;
        EXPECT_EQ(differences(got, drawn, whiteArea(m.x, m.y), false), 0) << m.x << "," << m.y;
    }

    // Off this stream (id 0): nothing is drawn.
    producer.sendCursor(ProducedCursor{false, 0, 0, std::nullopt});
    // The last position was (1, 2), so the top left corner must be restored as well.
    EXPECT_EQ(differences(received.picture(std::size_t(++n)), drawn, {}, false), 0);
}

TEST_F(PipeWireScreen, NoCursorIsDrawnWhenTheSettingsSayNot) {
    const Image drawn = testing::testPattern(320, 240, 2);
    TestProducer producer({320, 240, 0, true, true});
    StreamSettings s = settings(320, 240, PixelLayout::bgra);
    // The producer still sends the cursor's metadata; only the drawing is turned off.
    s.cursor = false;
    auto stream = open(producer, s);
    producer.send(drawn, {{0, 0, 320, 240}}, ProducedCursor{true, 100, 80, whiteCursor()});
    EXPECT_EQ(differences(received.picture(1), drawn, {}, false), 0);
}

// Frames come only on change; between them the queue still gets idle samples to pace by.
TEST_F(PipeWireScreen, AStillScreenGivesIdleSamplesAndNoPictures) {
    TestProducer producer({320, 240, 0, true, false});
    auto stream = open(producer, settings(320, 240, PixelLayout::bgra));
    producer.send(testing::testPattern(320, 240));
    ASSERT_EQ(received.picture(1).width, 320);
    // Ten idle samples give a repeated picture time to show up before the count is checked.
    ASSERT_TRUE(received.waitFor([&] { return received.idle >= 10; }));
    EXPECT_EQ(received.count(), 1u);
}

// A recording another consumer fixed at a faster rate: frames closer together than the
// stream's interval make one picture, of the latest frame.
TEST_F(PipeWireScreen, FramesFasterThanTheIntervalAreGatheredIntoTheLatestPicture) {
    TestProducer producer({320, 240, 0, true, false});
    StreamSettings s = settings(320, 240, PixelLayout::bgra);
    // Half a second is long compared with the time the burst takes, so several of its frames fall
    // into one interval.
    s.frameInterval = 0.5;
    auto stream = open(producer, s);
    producer.send(testing::testPattern(320, 240, 0));
    ASSERT_EQ(received.picture(1).width, 320);
    const int burst = 8;
    for (int i = 1; i <= burst; ++i) {
        producer.send(testing::testPattern(320, 240, i));
        // Waits until the frame is counted as sent before the next is drawn. The count includes
        // the one before the burst, hence i + 1.
        ASSERT_TRUE(received.waitFor([&] { return producer.sent() == i + 1; }));
    }
    // Three idle samples later the stream has shown what it gathered.
    int idleNow = 0;
    {
        std::lock_guard lock(received.mutex);
        idleNow = received.idle;
    }
    ASSERT_TRUE(received.waitFor([&] { return received.idle >= idleNow + 3; }));
    const std::size_t shown = received.count();
    // The first picture and at most three for the burst. The bound is loose because it depends on
    // timing where in the interval the burst begins and whether it spans more than one.
    EXPECT_LE(shown, 4u) << "a picture for each of the " << burst << " frames";
    EXPECT_EQ(differences(received.picture(shown), testing::testPattern(320, 240, burst), {}, false), 0)
        << "the burst's last frame was not shown";
}

// x264 slower than the screen: every picture is held when the screen changes.
TEST_F(PipeWireScreen, AChangeWhileEveryPictureIsHeldComesOnceOneIsFree) {
    TestProducer producer({320, 240, 0, true, false});
    StreamSettings s = settings(320, 240, PixelLayout::bgra);
    // Two pictures are all the stream has to draw into, and the test will hold both.
    s.queueDepth = 2;
    // Set before the stream exists, so that the very first picture is held as well.
    received.hold = true;
    auto stream = open(producer, s);
    producer.send(testing::testPattern(320, 240, 0));
    ASSERT_EQ(received.picture(1).width, 320);
    producer.send(testing::testPattern(320, 240, 1));
    ASSERT_EQ(received.picture(2).width, 320);
    const Image last = testing::testPattern(320, 240, 2);
    producer.send(last);
    // The idle samples show that the stream had time to deal with the third frame and kept running
    // without a free picture.
    ASSERT_TRUE(received.waitFor([&] { return producer.sent() == 3 && received.idle >= 5; }));
    EXPECT_EQ(received.count(), 2u);  // nothing to compose into
    {
        std::lock_guard lock(received.mutex);
        // Holding ends in the same locked step that frees the pictures, so the third picture is
        // not kept in turn.
        received.hold = false;
        received.held.clear();
    }
    // No new frame comes: the stream goes back to the one it has.
    EXPECT_EQ(differences(received.picture(3), last, {}, false), 0);
}

TEST_F(PipeWireScreen, StopWhileFramesFlowLeavesNoHandlerRunning) {
    TestProducer producer({320, 240, 0, true, true});
    auto stream = open(producer, settings(320, 240, PixelLayout::i420));
    std::atomic<bool> drawing{true};
    // Draws from a thread of its own, one frame about every 3 ms, so that stop() is called while
    // buffers and samples are on their way.
    std::thread painter([&] {
        for (int seed = 0; drawing; seed = (seed + 1) % 8) {
            producer.send(testing::testPattern(320, 240, seed), {{0, 0, 320, 240}},
                          ProducedCursor{true, seed * 10, seed * 10, std::nullopt});
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    ASSERT_TRUE(received.waitFor([&] { return received.pictures.size() >= 20; }));
    stream->stop();
    // Set only once stop() is back: handlers that were running during the call are allowed, and
    // those that begin from here on are counted.
    received.stopReturned = true;
    EXPECT_FALSE(received.inHandler);
    stream->stop();  // again: nothing more to do
    // The painter goes on through this pause, so a stream that was still listening would be given
    // plenty of frames to report.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    drawing = false;
    painter.join();
    // Lets work that was still in the queue run before the count is read; a late handler would
    // otherwise go unnoticed.
    queue.settle();
    EXPECT_EQ(received.afterStop, 0);
    stream.reset();
}

TEST_F(PipeWireScreen, TheProducerGoingAwayStopsTheStreamOnce) {
    TestProducer producer({320, 240, 0, true, false});
    auto stream = open(producer, settings(320, 240, PixelLayout::bgra));
    producer.send(testing::testPattern(320, 240));
    ASSERT_EQ(received.picture(1).width, 320);
    producer.close();
    ASSERT_TRUE(received.waitFor([&] { return !received.stops.empty(); }));
    // Time for a second notice or a late idle sample to arrive, so that the checks below would
    // catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    queue.settle();
    std::lock_guard lock(received.mutex);
    // The whole list is compared, so a second notice fails the test just as a wrong text does.
    EXPECT_EQ(received.stops, std::vector<std::string>{"The screen cast ended."});
    // Nothing follows the end, idle samples neither.
    EXPECT_EQ(received.idle, received.idleAtStop);
}

TEST_F(PipeWireScreen, AStreamThatCannotStartSaysWhy) {
    struct Case {
        const char* name;
        std::uint32_t node;
        bool deadSocket;
        std::string text;
    };
    TestProducer producer({320, 240, 0, true, false});
    // Each case has one thing wrong: the first uses the ordinary connection with a node that is
    // not there, the second a node that exists behind a dead socket. So the two messages can't be
    // mixed up.
    for (const Case& c : {Case{"no such node", 0x7FFFFFF0u, false, "The screen can’t be read: the screen cast is not there any more."},
                          Case{"a remote that is gone", producer.node(), true, "The screen can’t be read: PipeWire is not running."}}) {
        SCOPED_TRACE(c.name);
        int fd = -1;
        if (c.deadSocket) {
            int pair[2];
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
            ::close(pair[1]);
            fd = pair[0];
        }
        try {
            PipeWireStream stream(PipeWireTarget{c.node, fd}, settings(320, 240, PixelLayout::bgra), queue,
                                  received.handlers());
            ADD_FAILURE() << "opened";
        } catch (const ScreenError& error) {
            // The constructor itself throws, so the reason reaches the caller at once and no
            // half-made stream is left to stop.
            EXPECT_EQ(std::string(error.what()), c.text);
        }
        // The socket stays the test's own even when the stream could not be made, so it is closed
        // here.
        if (fd >= 0) ::close(fd);
    }
    queue.settle();
    // A failure to start is told by the exception alone. Were `stopped` called too, the owner
    // would hear of the same failure twice.
    EXPECT_TRUE(received.stops.empty());
}

}  // namespace
}  // namespace tidewell::common
