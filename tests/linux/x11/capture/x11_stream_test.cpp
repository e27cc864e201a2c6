// The X11 screen stream on the private Xvfb, ticked by hand: what it reads, when a sample is
// complete or idle, the cursor, and the host's own windows.
#include "linux/x11/capture/x11_screen_source.h"

#include <gtest/gtest.h>

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>

#include "core/capture/picture_scaling.h"
#include "linux/x11/capture/x11_displays.h"
#include "decoding/decoding.h"
#include "decoding/picture_image.h"
#include "fakes/fake_task_queue.h"
#include "linux/x11/capture/test_desktop.h"

namespace tidewell::x11 {
namespace {

using testing::imageOf;

using testing::Image;


// The part of `image` inside `area`.
Image crop(const Image& image, Rect area) {
    // `area` must lie wholly inside `image`: the rows are copied without a bounds check.
    Image part{int(area.width), int(area.height), std::vector<std::uint8_t>(std::size_t(area.width) * 4 * std::size_t(area.height))};
    for (int y = 0; y < area.height; ++y)
        std::copy_n(&image.bgra[(std::size_t(area.y + y) * std::size_t(image.width) + std::size_t(area.x)) * 4], area.width * 4,
                    &part.bgra[std::size_t(y) * std::size_t(area.width) * 4]);
    return part;
}

// Points at the blue byte, with green, red and alpha after it, and is valid as long as `image`
// keeps its buffer.
const std::uint8_t* pixel(const Image& image, int x, int y) {
    return &image.bgra[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
}

// Opens a stream on a fake queue, so that samples come when a test calls `queue.tick()`. The
// handlers gather every status in order, the latest picture as a copy and any stop texts, which
// the tests read after each tick.
class X11Stream : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_X11")) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
        display = std::getenv("DISPLAY");
        desktop = std::make_unique<testing::TestDesktop>(display);
        ASSERT_TRUE(desktop->ok());
        pattern = testing::desktopPattern(desktop->width(), desktop->height());
        background = desktop->show(0, 0, pattern);
        // Parked in the last pixel of the screen, so that the cursor stays out of the areas the
        // tests compare.
        desktop->movePointer(desktop->width() - 1, desktop->height() - 1);
    }

    // The display that is the whole screen (this server's one monitor).
    std::uint32_t wholeScreenDisplay() {
        for (const DisplayInfo& d : X11Displays(display).list()) {
            if (d.bounds == Rect{0, 0, desktop->width(), desktop->height()}) return d.id;
        }
        // This marks the test as failed but does not end it; the caller goes on with display 0.
        ADD_FAILURE() << "no display covers the whole screen";
        return 0;
    }

    // The output has the size of the display, so nothing is scaled and a BGRA picture can be
    // compared with the drawn pattern pixel for pixel.
    StreamSettings wholeScreen(PixelLayout layout = PixelLayout::bgra) {
        StreamSettings s;
        s.display = wholeScreenDisplay();
        s.width = desktop->width();
        s.height = desktop->height();
        s.layout = layout;
        return s;
    }

    void open(StreamSettings settings) {
        StreamHandlers handlers;
        handlers.screen = [this](const ScreenSample& sample) {
            statuses.push_back(sample.status);
            // A copy of the pixels, not the shared picture: keeping the picture itself would take
            // it out of the stream's pool. A sample without a picture leaves the previous copy in
            // place.
            if (sample.picture) last = imageOf(*sample.picture);
        };
        handlers.stopped = [this](const std::string& text) { stops.push_back(text); };
        stream = source.open(settings, queue, std::move(handlers));
    }

    std::string display;
    std::unique_ptr<testing::TestDesktop> desktop;
    Image pattern;
    std::uint32_t background = 0;
    X11ScreenSource source;
    testing::FakeTaskQueue queue;
    // Declared after `source` and `queue`, so it is destroyed before both.
    std::unique_ptr<ScreenStream> stream;
    std::vector<SampleStatus> statuses;
    std::vector<std::string> stops;
    Image last;
};

TEST_F(X11Stream, StillScreenGivesIdleSamplesAfterTheFirst) {
    open(wholeScreen());
    // Opening sets up exactly one repeating task, 60 times a second; the ticks below stand for its
    // runs.
    ASSERT_EQ(queue.intervals(), std::vector<Loop::Seconds>{1.0 / 60});
    for (int i = 0; i < 5; ++i) queue.tick();
    EXPECT_EQ(statuses, (std::vector<SampleStatus>{SampleStatus::complete, SampleStatus::idle, SampleStatus::idle,
                                                   SampleStatus::idle, SampleStatus::idle}));
    // Only the pointer in the far corner differs from what was drawn.
    EXPECT_GT(testing::psnr(crop(last, {0, 0, 1600, 900}), crop(pattern, {0, 0, 1600, 900})), 98.0);
    EXPECT_TRUE(stops.empty());
}

TEST_F(X11Stream, PointerMovesGiveCompleteSamplesWithTheCursorDrawnWhereItIs) {
    open(wholeScreen());
    queue.tick();
    struct Case { int x, y; };
    // Zero width means there is no earlier pointer place to check yet, as in the first round.
    Rect previous{};
    for (const Case& c : {Case{400, 300}, Case{1200, 700}}) {
        // Returns once the server has moved the pointer, so the tick that follows can't read the
        // old position.
        desktop->movePointer(c.x, c.y);
        queue.tick();
        ASSERT_EQ(statuses.back(), SampleStatus::complete) << c.x;
        // The cursor changes pixels right around the pointer...
        const Rect around{c.x - 2, c.y - 2, 24, 24};
        EXPECT_LT(testing::psnr(crop(last, around), crop(pattern, around)), 30.0) << c.x;
        // ...and nowhere far from it; where it was before is clean again.
        EXPECT_GT(testing::psnr(crop(last, {0, 0, 300, 200}), crop(pattern, {0, 0, 300, 200})), 98.0);
        // In the second round this is the 24 by 24 square from (398, 298), which must show the
        // bare pattern again after the cursor has gone to (1200, 700).
        if (previous.width) {
            EXPECT_GT(testing::psnr(crop(last, previous), crop(pattern, previous)), 98.0);
        }
        previous = around;
    }
    // Nothing has moved since the last tick, so a cursor that merely stays where it is must not
    // count as a change.
    queue.tick();
    EXPECT_EQ(statuses.back(), SampleStatus::idle);
}

TEST_F(X11Stream, RedrawnScreenGivesACompleteSampleOfTheNewContent) {
    open(wholeScreen());
    queue.tick();
    // The idle sample here shows that the stream had settled, so the complete one after the
    // repaint can only come from the repaint.
    queue.tick();
    const Image changed = testing::desktopPattern(desktop->width(), desktop->height(), 60);
    // Paints into the window that is already there: the change is in its content alone, with no
    // window mapped or moved.
    desktop->paint(background, changed);
    queue.tick();
    EXPECT_EQ(statuses, (std::vector<SampleStatus>{SampleStatus::complete, SampleStatus::idle, SampleStatus::complete}));
    EXPECT_GT(testing::psnr(crop(last, {0, 0, 1600, 900}), crop(changed, {0, 0, 1600, 900})), 98.0);
}

// x264 slower than the frame interval: every picture is still held when the screen changes.
TEST_F(X11Stream, ChangeWhileEveryPictureIsHeldComesOnceOneIsFree) {
    StreamSettings settings = wholeScreen();
    settings.queueDepth = 2;
    // Holding the shared pointers is what keeps the pictures from being used again, as a slow
    // compressor would.
    std::vector<std::shared_ptr<const Picture>> held;
    StreamHandlers handlers;
    handlers.screen = [&](const ScreenSample& sample) {
        statuses.push_back(sample.status);
        if (sample.picture) {
            held.push_back(sample.picture);
            last = imageOf(*sample.picture);
        }
    };
    handlers.stopped = [this](const std::string& text) { stops.push_back(text); };
    stream = source.open(settings, queue, std::move(handlers));
    queue.tick();
    // A still screen would give an idle sample; the pointer move makes the second tick complete,
    // so it takes the other picture.
    desktop->movePointer(400, 300);
    queue.tick();
    ASSERT_EQ(held.size(), 2u);  // the whole pool

    const Image changed = testing::desktopPattern(desktop->width(), desktop->height(), 60);
    desktop->paint(background, changed);
    // With no free picture a tick gives no sample at all, not even an idle one, so the count stays
    // at 2. The repaint must be remembered over both ticks.
    queue.tick();
    queue.tick();
    EXPECT_EQ(statuses.size(), 2u);  // nothing to read into
    // Lets both pictures go back to the pool. `last` is a copy and stays valid.
    held.clear();
    queue.tick();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses.back(), SampleStatus::complete);
    // This corner is clear of the pointer at (400, 300), so it must equal the repainted pattern
    // alone.
    EXPECT_GT(testing::psnr(crop(last, {0, 0, 300, 200}), crop(changed, {0, 0, 300, 200})), 98.0);
    queue.tick();
    EXPECT_EQ(statuses.back(), SampleStatus::idle);  // shown once, then settled
}

TEST_F(X11Stream, TheHostsOwnWindowsAreBlackedOut) {
    // White on purpose: black inside its rectangle can then only come from the blacking out. The
    // window covers x 100 to 399 and y 120 to 319, so the points below are its first corner, its
    // middle and its last corner.
    const auto own = desktop->show(100, 120, testing::solid(300, 200, 255, 255, 255));
    StreamSettings settings = wholeScreen();
    settings.ownWindows = [own] { return std::vector<std::uint32_t>{own}; };
    open(settings);
    queue.tick();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 120}, {250, 220}, {399, 319}}) {
        const std::uint8_t* p = pixel(last, x, y);
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
    }
    // Starts at x = 500, right of the window's last column 399: the pattern there must be
    // untouched.
    EXPECT_GT(testing::psnr(crop(last, {500, 0, 800, 600}), crop(pattern, {500, 0, 800, 600})), 98.0);
}

TEST_F(X11Stream, ScaledI420PictureMatchesTheScreenScaledDown) {
    StreamSettings settings = wholeScreen(PixelLayout::i420);
    settings.width = 1600;
    settings.height = 900;
    open(settings);
    queue.tick();
    ASSERT_EQ(last.width, 1600);
    ASSERT_EQ(last.height, 900);
    // The reference is scaled with the bilinear filter; a stream that scaled with another one
    // would differ from it by more than the colour loss.
    Image expected{1600, 900, std::vector<std::uint8_t>(1600u * 4 * 900)};
    libyuv::ARGBScale(pattern.bgra.data(), pattern.width * 4, pattern.width, pattern.height, expected.bgra.data(), 1600 * 4,
                      1600, 900, libyuv::kFilterBilinear);
    // Only the colour round trip through I420 is lost: measured 33.6 dB on this pattern, whose
    // one-pixel coloured lines 4:2:0 cannot keep; shifted content measures under 15 dB.
    EXPECT_GT(testing::psnr(crop(last, {0, 0, 1500, 850}), crop(expected, {0, 0, 1500, 850})), 30.0);
}

// Only the damaged parts are read and converted, into whichever picture of the pool is free:
// each picture still equals the whole screen as it is now, scaled and converted in one go.
TEST_F(X11Stream, PartialChangesLandInEveryPictureOfThePool) {
    StreamSettings settings = wholeScreen(PixelLayout::i420);
    settings.width = 1600;
    settings.height = 900;
    settings.queueDepth = 3;
    // With three pictures and two held, one is free at each tick. The fourth sample must therefore
    // go into the picture of the first, which has missed the second and third changes as well and
    // needs those areas too, not just the newest damage.
    std::deque<std::shared_ptr<const Picture>> held;  // the consumer keeps two, so the pool rotates
    std::vector<const Picture*> used;
    StreamHandlers handlers;
    handlers.screen = [&](const ScreenSample& sample) {
        statuses.push_back(sample.status);
        if (!sample.picture) return;
        last = imageOf(*sample.picture);
        // Addresses tell the pictures apart; they are compared and never followed.
        if (std::find(used.begin(), used.end(), sample.picture.get()) == used.end()) used.push_back(sample.picture.get());
        held.push_back(sample.picture);
        if (held.size() > 2) held.pop_front();
    };
    handlers.stopped = [this](const std::string& text) { stops.push_back(text); };
    stream = source.open(settings, queue, std::move(handlers));
    // A model of the screen, updated with the same pixels as each window that is shown.
    Image screen = pattern;
    struct Change {
        const char* what;
        int x, y, width, height;
    };
    // The scale is 5/6, so (301, 203) lands at about (250.8, 169.2), between output pixels: the
    // area to convert must reach past the damage itself. The window at (290, 199) covers the first
    // one completely, to x 339 and y 228.
    const std::vector<Change> changes = {
        {"nothing yet: the first picture", 0, 0, 0, 0},
        {"a small window at odd coordinates", 301, 203, 37, 21},
        {"a thin one far away", 1001, 555, 64, 3},
        {"a row across the screen", 0, 401, desktop->width(), 1},
        {"one over the first", 290, 199, 50, 30},
        {"a column at the left edge", 0, 0, 1, 700},
    };
    std::uint8_t shade = 40;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        if (c.width > 0) {
            // Runs 77, 114, 151, 188, 225 over the five windows, so each has its own colour and
            // the one over the first is a visible change.
            shade = static_cast<std::uint8_t>(shade + 37);
            const Image part = testing::solid(c.width, c.height, shade, static_cast<std::uint8_t>(255 - shade), 90);
            desktop->show(c.x, c.y, part);
            for (int y = 0; y < c.height; ++y)
                std::copy_n(&part.bgra[std::size_t(y) * std::size_t(c.width) * 4], c.width * 4,
                            &screen.bgra[(std::size_t(c.y + y) * std::size_t(screen.width) + std::size_t(c.x)) * 4]);
        }
        const std::size_t before = statuses.size();
        queue.tick();
        // One tick gives exactly one sample, so the picture checked below is the one made after
        // this change.
        ASSERT_EQ(statuses.size(), before + 1);
        ASSERT_EQ(statuses.back(), SampleStatus::complete);
        Picture whole(PixelLayout::i420, 1600, 900);
        std::vector<std::uint8_t> scratch;
        // The whole model is converted in one go, as the reference for a picture pieced together
        // from several ticks.
        ASSERT_TRUE(scaleInto(BgraView{screen.bgra.data(), screen.width * 4, screen.width, screen.height}, whole, scratch));
        // Away from the pointer, parked in the far corner.
        const Rect compared{0, 0, 1500, 850};
        const Image got = crop(last, compared), want = crop(imageOf(whole), compared);
        // Equal to the byte, not just close: converting a part must round and filter exactly as
        // converting the whole does, also along the edges of the part.
        EXPECT_TRUE(got.bgra == want.bgra);
    }
    // Without all three in use, the loop would not have shown that older pictures catch up.
    EXPECT_EQ(used.size(), 3u);
    EXPECT_TRUE(stops.empty());
}

TEST_F(X11Stream, DisplaysItCannotShowAreRefused) {
    struct Case { const char* what; std::function<void(StreamSettings&)> change; };
    const std::vector<Case> cases = {
        {"a display that is not connected", [](StreamSettings& s) { s.display = 0x7FFF'FFF0; }},
        {"an output larger than the display", [](StreamSettings& s) { s.width += 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamSettings settings = wholeScreen();
        c.change(settings);
        // The refusal is thrown by the opening itself, before `stream` is assigned; it does not
        // wait for a tick or come through the `stopped` handler.
        EXPECT_THROW(open(settings), ScreenError);
    }
}

}  // namespace
}  // namespace tidewell::x11
