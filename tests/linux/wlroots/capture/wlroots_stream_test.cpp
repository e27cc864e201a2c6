// The wlroots screen stream on the sway test desktop, ticked by hand: it reads what a client
// drew on the chosen output, is idle on a still screen, waits for a free picture, and refuses an
// output that is not there. (sway 1.7 cannot remove a headless output again, so an output going
// away is not tried on the shared test desktop.)
#include "linux/wlroots/capture/wlroots_screen_source.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <thread>

#include "decoding/decoding.h"
#include "decoding/picture_image.h"
#include "fakes/fake_task_queue.h"
#include "linux/wlroots/displays/display_list.h"
#include "linux/wlroots/displays/wlroots_displays.h"
#include "linux/wlroots/displays/wayland_connection.h"
#include "linux/wlroots/support/private_sway.h"
#include "linux/wlroots/support/sway.h"
#include "linux/wlroots/support/wayland_painter.h"

namespace tidewell::wlroots {
namespace {

using testing::imageOf;

using testing::Image;
using testing::WaylandPainter;


class WlrootsStream : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::swayRuns()) GTEST_SKIP() << "no sway test desktop (TIDEWELL_TEST_SWAY unset)";
    }

    StreamSettings second(PixelLayout layout = PixelLayout::bgra) {
        StreamSettings s;
        s.display = displayId("HEADLESS-2");
        s.width = 480;
        s.height = 360;
        s.layout = layout;
        return s;
    }

    void open(const StreamSettings& settings) {
        StreamHandlers handlers;
        handlers.screen = [this](const ScreenSample& sample) {
            statuses.push_back(sample.status);
            if (!sample.picture) return;
            // As the capture does, let go of the previous picture unless the test holds them.
            if (!holdPictures) pictures.clear();
            pictures.push_back(sample.picture);
        };
        handlers.stopped = [this](const std::string& text) { stops.push_back(text); };
        stream = source.open(settings, queue, std::move(handlers));
    }

    // Ticks at about the frame interval until `done` (10 s at most); the copies arrive meanwhile.
    template <typename Done>
    bool tickUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            queue.tick();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return false;
    }
    std::size_t completes() const { return std::count(statuses.begin(), statuses.end(), SampleStatus::complete); }
    bool gotComplete(std::size_t n) {
        return tickUntil([&] { return completes() >= n; });
    }
    Image latest() const { return imageOf(*pictures.back()); }

    WlrootsScreenSource source{testing::swaySocket()};
    testing::FakeTaskQueue queue;
    std::unique_ptr<ScreenStream> stream;
    std::vector<SampleStatus> statuses;
    std::vector<std::shared_ptr<const Picture>> pictures;
    bool holdPictures = false;
    std::vector<std::string> stops;
};

TEST_F(WlrootsStream, ReadsWhatWasDrawnOnTheChosenOutputAndIdlesWhileItStaysStill) {
    WaylandPainter painter(testing::swaySocket(), "HEADLESS-2");
    ASSERT_TRUE(painter.configured());
    ASSERT_EQ(painter.width(), 480);
    ASSERT_EQ(painter.height(), 360);
    const Image first = testing::blockPicture(480, 360, 1);
    ASSERT_TRUE(painter.show(first));

    open(second());
    ASSERT_EQ(queue.intervals(), std::vector<Loop::Seconds>{1.0 / 60});
    ASSERT_TRUE(gotComplete(1));
    EXPECT_GT(testing::psnr(latest(), first), 60.0);

    // Nothing changes: the compositor may repaint a few more times while its buffers fill
    // (wlroots reports what it repainted), then no copy arrives and every turn is idle.
    const auto stillFor = [&](std::size_t turns) {
        return statuses.size() >= turns &&
               std::all_of(statuses.end() - static_cast<std::ptrdiff_t>(turns), statuses.end(),
                           [](SampleStatus s) { return s == SampleStatus::idle; });
    };
    ASSERT_TRUE(tickUntil([&] {
        painter.pump();
        return stillFor(20);
    }));
    EXPECT_GT(testing::psnr(latest(), first), 60.0);
    const std::size_t settled = completes();

    const Image changed = testing::blockPicture(480, 360, 2);
    ASSERT_LT(testing::psnr(changed, first), 30.0);
    ASSERT_TRUE(painter.show(changed));
    ASSERT_TRUE(gotComplete(settled + 1));
    EXPECT_GT(testing::psnr(latest(), changed), 60.0);
    EXPECT_TRUE(stops.empty());
}

TEST_F(WlrootsStream, ScalesIntoTheOutputSizeAndLayout) {
    WaylandPainter painter(testing::swaySocket(), "HEADLESS-2");
    const Image drawn = testing::blockPicture(480, 360, 3);
    ASSERT_TRUE(painter.show(drawn));
    StreamSettings half = second(PixelLayout::i420);
    half.width = 240;
    half.height = 180;
    open(half);
    ASSERT_TRUE(gotComplete(1));
    const Image read = latest();
    ASSERT_EQ(read.width, 240);
    ASSERT_EQ(read.height, 180);
    // One pixel from the middle of each block, where scaling cannot blur it.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const int x = column * 120 + 60, y = 45 + row * 105 + 52;
            const std::uint8_t* want = &drawn.bgra[(std::size_t(y) * 480 + x) * 4];
            const std::uint8_t* got = &read.bgra[(std::size_t(y / 2) * 240 + x / 2) * 4];
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 12) << row << "," << column << " channel " << c;
        }
    }
}

TEST_F(WlrootsStream, WaitsForAFreePictureAndThenShowsTheNewest) {
    WaylandPainter painter(testing::swaySocket(), "HEADLESS-2");
    ASSERT_TRUE(painter.show(testing::blockPicture(480, 360, 4)));
    StreamSettings two = second();
    two.queueDepth = 2;
    holdPictures = true;
    open(two);
    ASSERT_TRUE(gotComplete(1));
    ASSERT_TRUE(painter.show(testing::blockPicture(480, 360, 5)));
    ASSERT_TRUE(gotComplete(2));
    // Both pictures held downstream: changes wait.
    ASSERT_TRUE(painter.show(testing::blockPicture(480, 360, 6)));
    const Image newest = testing::blockPicture(480, 360, 7);
    ASSERT_TRUE(painter.show(newest));
    for (int i = 0; i < 20; ++i) {
        queue.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_EQ(completes(), 2u);
    pictures.erase(pictures.begin());
    ASSERT_TRUE(gotComplete(3));
    EXPECT_GT(testing::psnr(latest(), newest), 60.0);
}

TEST_F(WlrootsStream, RefusesAnOutputThatIsNotThere) {
    StreamSettings missing;
    missing.display = displayId("NO-SUCH-OUTPUT");
    missing.width = missing.height = 64;
    EXPECT_THROW(open(missing), ScreenError);
    EXPECT_FALSE(stream);
}

// On a compositor of the test's own, which it then ends: the stream stops with the reason and
// the display list says the compositor is gone.
TEST(WlrootsStreamAlone, EndsWhenTheCompositorGoes) {
    std::string why;
    const auto sway = testing::startPrivateSway(320, 240, why);
    if (!sway) GTEST_SKIP() << why;
    WlrootsDisplays displays(sway->socket());
    ASSERT_EQ(displays.list(), (std::vector<DisplayInfo>{{displayId("HEADLESS-1"), "HEADLESS-1", {0, 0, 320, 240}, 1.0}}));
    WlrootsScreenSource source(sway->socket());
    testing::FakeTaskQueue queue;
    std::vector<SampleStatus> statuses;
    std::vector<std::string> stops;
    StreamSettings settings;
    settings.display = displayId("HEADLESS-1");
    settings.width = 320;
    settings.height = 240;
    auto stream = source.open(settings, queue,
                              {[&](const ScreenSample& sample) { statuses.push_back(sample.status); },
                               [&](const std::string& text) { stops.push_back(text); }});
    const auto tickUntil = [&](auto done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            queue.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        return done();
    };
    ASSERT_TRUE(tickUntil([&] { return !statuses.empty() && statuses.front() == SampleStatus::complete; }));

    sway->stop();
    ASSERT_TRUE(tickUntil([&] { return !stops.empty(); }));
    EXPECT_EQ(stops, std::vector<std::string>{compositorLostText});
    const std::size_t samples = statuses.size();
    for (int i = 0; i < 5; ++i) queue.tick();
    EXPECT_EQ(statuses.size(), samples) << "nothing after the end";
    EXPECT_EQ(stops.size(), 1u);

    bool lost = false;
    for (int i = 0; i < 500 && !lost; ++i) {
        try {
            displays.list();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } catch (const ScreenError& e) {
            lost = e.what() == std::string(compositorLostText);
        }
    }
    EXPECT_TRUE(lost);
    EXPECT_FALSE(displays.screenAccess());
}

}  // namespace
}  // namespace tidewell::wlroots
