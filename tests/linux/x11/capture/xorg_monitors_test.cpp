// Two RandR monitors on the private Xorg (dummy driver): each listed with its own id, name and
// bounds, the second captured by its own rectangle with the pointer and the host's windows in
// their places.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/capture/capture_settings.h"
#include "linux/x11/capture/x11_displays.h"
#include "linux/x11/capture/x11_screen_source.h"
#include "decoding/decoding.h"
#include "fakes/fake_task_queue.h"
#include "linux/x11/capture/test_desktop.h"

namespace tidewell::x11 {
namespace {

// Looks a name up on a connection of its own, which works because atoms belong to the server and
// not to a connection. The 1 asks for existing atoms only, so a name nobody has registered gives 0
// and is not created by the lookup.
std::uint32_t atom(const std::string& display, const std::string& name) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    // Read before the reply is freed. No reply, as after a failed connection, also counts as 0.
    const std::uint32_t value = reply ? reply->atom : 0;
    std::free(reply);
    xcb_disconnect(c);
    return value;
}

// Hands the tests the name of the two-monitor server; where the variable is unset, the skip in
// `SetUp` keeps their bodies from running.
class XorgMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("TIDEWELL_TEST_XORG_DISPLAY");
        if (!d) GTEST_SKIP() << "no two-monitor test X server (TIDEWELL_TEST_XORG_DISPLAY unset)";
        display = d;
    }
    std::string display;
};

TEST_F(XorgMonitors, EachMonitorIsListedWithItsOwnIdNameAndBounds) {
    X11Displays displays(display);
    const auto list = displays.list();
    // The id of a display is expected to be the atom of its monitor's name, so the expected ids
    // are looked up here independently of `X11Displays`.
    const std::uint32_t a = atom(display, "TidewellA"), b = atom(display, "TidewellB");
    // 0 would mean that the server does not know the first name, and the comparison with the list
    // would prove little.
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    EXPECT_EQ(list, (std::vector<DisplayInfo>{{a, "TidewellA", {0, 0, 1920, 1080}, 1.0},
                                              {b, "TidewellB", {1920, 0, 1280, 1080}, 1.0}}));
    EXPECT_EQ(displays.mainDisplay(), a);
    EXPECT_TRUE(displays.screenAccess());
}

TEST_F(XorgMonitors, SecondMonitorIsCapturedByItsOwnRectangle) {
    testing::TestDesktop desktop(display);
    ASSERT_TRUE(desktop.ok());
    // Plain green on the first monitor, so any part of it that got into the picture would stand
    // out against the pattern.
    const testing::Image left = testing::solid(1920, 1080, 30, 200, 30);
    const testing::Image right = testing::desktopPattern(1280, 1080);
    desktop.show(0, 0, left);
    desktop.show(1920, 0, right);
    desktop.movePointer(10, 10);  // on the first monitor, out of the picture

    X11Displays displays(display);
    const auto list = displays.list();
    ASSERT_EQ(list.size(), 2u);
    const DisplayInfo& second = list[1];
    // The size comes from the settings code for the sharp quality. The test counts on it being the
    // monitor's own 1280 by 1080, asserted below, as the comparison is made without scaling.
    const OutputSize size = outputSize(double(second.bounds.width), double(second.bounds.height), 1, Quality::sharp);
    StreamSettings settings;
    settings.display = second.id;
    settings.width = size.width;
    settings.height = size.height;
    settings.layout = PixelLayout::bgra;

    testing::FakeTaskQueue queue;
    testing::Image seen;
    StreamHandlers handlers;
    handlers.screen = [&](const ScreenSample& sample) {
        if (!sample.picture) return;
        const Picture& p = *sample.picture;
        // Copied within the handler, as the picture belongs to the stream. An `Image` has no
        // stride, so the comparison relies on rows of exactly width * 4 bytes, 5,120 here.
        seen = {p.width(), p.height(), std::vector<std::uint8_t>(p.plane(0), p.plane(0) + p.stride(0) * p.height())};
    };
    // A stop needs no record: `seen` would stay empty and the width check would fail.
    handlers.stopped = [](const std::string&) {};
    X11ScreenSource source(display);
    auto stream = source.open(settings, queue, std::move(handlers));
    queue.tick();
    ASSERT_EQ(seen.width, 1280);
    ASSERT_EQ(seen.height, 1080);
    EXPECT_GT(testing::psnr(seen, right), 98.0);  // exactly the second monitor, nothing of the first
    // Stopped while `seen`, which the handler writes to, is still there.
    stream->stop();
}

// The second monitor starts 1920 pixels into the root window: the pointer and the host's windows
// land in its picture at their places on that monitor.
TEST_F(XorgMonitors, TheCursorAndTheHostsWindowsLandWhereTheyAreOnTheSecondMonitor) {
    testing::TestDesktop desktop(display);
    ASSERT_TRUE(desktop.ok());
    desktop.show(0, 0, testing::solid(1920, 1080, 30, 200, 30));
    desktop.show(1920, 0, testing::solid(1280, 1080, 40, 40, 200));
    // Shown last, so it lies on top of the background. Root x 2520 less the monitor's 1920 is 600,
    // so in the picture it covers x 600 to 799 and y 500 to 599.
    const std::uint32_t own = desktop.show(1920 + 600, 500, testing::solid(200, 100, 255, 255, 255));
    desktop.movePointer(1920 + 300, 300);

    X11Displays displays(display);
    const auto list = displays.list();
    ASSERT_EQ(list.size(), 2u);
    StreamSettings settings;
    settings.display = list[1].id;
    settings.width = 1280;
    settings.height = 1080;
    settings.layout = PixelLayout::bgra;
    settings.ownWindows = [own] { return std::vector<std::uint32_t>{own}; };
    testing::FakeTaskQueue queue;
    std::vector<std::uint8_t> seen;
    int stride = 0;
    StreamHandlers handlers;
    handlers.screen = [&](const ScreenSample& sample) {
        if (!sample.picture) return;
        const Picture& p = *sample.picture;
        // Kept for `at`, which must step from row to row by the stride and not by the width.
        stride = p.stride(0);
        seen.assign(p.plane(0), p.plane(0) + p.stride(0) * p.height());
    };
    handlers.stopped = [](const std::string&) {};
    X11ScreenSource source(display);
    auto stream = source.open(settings, queue, std::move(handlers));
    queue.tick();
    ASSERT_FALSE(seen.empty());
    const auto at = [&](int x, int y) { return &seen[std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4]; };
    // An exact match in all three colours, so a pixel of the green first monitor counts as wrong
    // just as black does.
    const auto isBackground = [&](int x, int y) { return at(x, y)[0] == 40 && at(x, y)[1] == 40 && at(x, y)[2] == 200; };
    // The host's window, black from its corner at (600, 500) to (799, 599), and nothing beyond.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{600, 500}, {700, 550}, {799, 599}}) {
        EXPECT_EQ(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 0) << x << "," << y;
    }
    // One pixel left of the window and, below, one pixel right of it: a rectangle shifted or
    // widened by a single pixel sideways fails here.
    EXPECT_TRUE(isBackground(599, 500));
    EXPECT_TRUE(isBackground(800, 599));
    // The cursor changes pixels right around (300, 300) and nowhere far from it.
    int changed = 0;
    for (int y = 298; y < 320; ++y)
        for (int x = 298; x < 320; ++x) changed += isBackground(x, y) ? 0 : 1;
    // The square has 22 * 22 = 484 pixels. More than 20 must differ, which shows that a cursor is
    // there without fixing its shape.
    EXPECT_GT(changed, 20);
    // A coarse grid of 36 rows by 99 columns that ends at y = 245, well above the pointer at 300.
    // A cursor drawn far too high would show up here.
    for (int y = 0; y < 250; y += 7)
        for (int x = 0; x < 1280; x += 13) ASSERT_TRUE(isBackground(x, y)) << x << "," << y;
    stream->stop();
}

}  // namespace
}  // namespace tidewell::x11
