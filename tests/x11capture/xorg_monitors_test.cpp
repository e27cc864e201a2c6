// Two RandR monitors on the private Xorg (dummy driver): each listed with its own id, name and
// bounds, and the second captured by its own rectangle.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

#include "capture/capture_settings.h"
#include "capture/x11_displays.h"
#include "capture/x11_screen_source.h"
#include "decoding/decoding.h"
#include "fakes/fake_task_queue.h"
#include "x11capture/test_desktop.h"

namespace tidewell {
namespace {

std::uint32_t atom(const std::string& display, const std::string& name) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const std::uint32_t value = reply ? reply->atom : 0;
    std::free(reply);
    xcb_disconnect(c);
    return value;
}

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
    const std::uint32_t a = atom(display, "TidewellA"), b = atom(display, "TidewellB");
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
    const testing::Image left = testing::solid(1920, 1080, 30, 200, 30);
    const testing::Image right = testing::desktopPattern(1280, 1080);
    desktop.show(0, 0, left);
    desktop.show(1920, 0, right);
    desktop.movePointer(10, 10);  // on the first monitor, out of the picture

    X11Displays displays(display);
    const auto list = displays.list();
    ASSERT_EQ(list.size(), 2u);
    const DisplayInfo& second = list[1];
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
        seen = {p.width(), p.height(), std::vector<std::uint8_t>(p.plane(0), p.plane(0) + p.stride(0) * p.height())};
    };
    handlers.stopped = [](const std::string&) {};
    X11ScreenSource source(display);
    auto stream = source.open(settings, queue, std::move(handlers));
    queue.tick();
    ASSERT_EQ(seen.width, 1280);
    ASSERT_EQ(seen.height, 1080);
    EXPECT_GT(testing::psnr(seen, right), 98.0);  // exactly the second monitor, nothing of the first
    stream->stop();
}

}  // namespace
}  // namespace tidewell
