// The wlroots displays on the sway test desktop: both outputs with their layout, the main one,
// ids that hold across connections, and an output that moves; and, on a sway of its own, one
// that comes.
#include "linux/wlroots/displays/wlroots_displays.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/platform/screen_stream.h"
#include "fakes/fake_loop.h"
#include "linux/wlroots/desktop/wlroots_desktop_backend.h"
#include "linux/wlroots/displays/display_list.h"
#include "linux/wlroots/support/private_sway.h"
#include "linux/wlroots/support/sway.h"

namespace tidewell::wlroots {
namespace {

using testing::swaymsg;

const DisplayInfo* named(const std::vector<DisplayInfo>& displays, const std::string& name) {
    for (const DisplayInfo& d : displays)
        if (d.name == name) return &d;
    return nullptr;
}

// Polls `displays` until `done` holds for its list (generous deadline: sway answers in ms).
template <typename Done>
bool eventually(WlrootsDisplays& displays, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (done(displays.list())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class WlrootsDisplaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::swayRuns()) GTEST_SKIP() << "no sway test desktop (TIDEWELL_TEST_SWAY unset)";
    }
};

TEST_F(WlrootsDisplaysTest, ListsBothOutputsWhereTheLayoutPutsThem) {
    WlrootsDisplays displays(testing::swaySocket());
    const std::vector<DisplayInfo> list = displays.list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (DisplayInfo{displayId("HEADLESS-1"), "HEADLESS-1", {0, 0, 640, 480}, 1.0}));
    EXPECT_EQ(list[1], (DisplayInfo{displayId("HEADLESS-2"), "HEADLESS-2", {640, 0, 480, 360}, 1.0}));
    EXPECT_EQ(displays.mainDisplay(), displayId("HEADLESS-1"));
    EXPECT_TRUE(displays.screenAccess());
    // Another connection, as every capture stream has, names them alike.
    EXPECT_EQ(WlrootsDisplays(testing::swaySocket()).list(), list);
}

// sway 1.7 cannot remove a headless output again, and one added here would stay for every later
// test on the shared desktop: this follows an output that moves and changes its mode instead.
TEST_F(WlrootsDisplaysTest, FollowsAnOutputThatMovesAndChangesItsMode) {
    WlrootsDisplays displays(testing::swaySocket());
    ASSERT_TRUE(swaymsg({"output", "HEADLESS-2", "resolution", "320x240", "position", "0", "480"}));
    const bool moved = eventually(displays, [&](const std::vector<DisplayInfo>& list) {
        const DisplayInfo* d = named(list, "HEADLESS-2");
        return d && d->bounds == Rect{0, 480, 320, 240};
    });
    ASSERT_TRUE(swaymsg({"output", "HEADLESS-2", "resolution", "480x360", "position", "640", "0"}));
    EXPECT_TRUE(moved);
    EXPECT_TRUE(eventually(displays, [&](const std::vector<DisplayInfo>& list) {
        const DisplayInfo* d = named(list, "HEADLESS-2");
        return list.size() == 2 && d && d->bounds == Rect{640, 0, 480, 360};
    }));
    EXPECT_EQ(displays.mainDisplay(), displayId("HEADLESS-1"));
}

// On a sway of the test's own, where an added output may stay: it shows in the next list.
TEST(WlrootsDisplaysAlone, FollowsAnOutputThatComes) {
    std::string why;
    const auto sway = testing::startPrivateSway(320, 240, why);
    if (!sway) GTEST_SKIP() << why;
    WlrootsDisplays displays(sway->socket());
    ASSERT_EQ(displays.list().size(), 1u);
    ASSERT_TRUE(swaymsg({"create_output"}, sway->ipcSocket()));
    ASSERT_TRUE(swaymsg({"output", "HEADLESS-2", "resolution", "256x192", "position", "320", "0"}, sway->ipcSocket()));
    EXPECT_TRUE(eventually(displays, [](const std::vector<DisplayInfo>& list) {
        const DisplayInfo* d = named(list, "HEADLESS-2");
        return list.size() == 2 && d && d->id == displayId("HEADLESS-2") && d->bounds == Rect{320, 0, 256, 192};
    }));
    EXPECT_EQ(displays.mainDisplay(), displayId("HEADLESS-1"));
}

TEST_F(WlrootsDisplaysTest, TheBackendOpensOnTheCompositorAndNotWithoutOne) {
    testing::FakeLoop loop;
    auto backend = WlrootsDesktopBackend::open(loop, testing::swaySocket());
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->displays()->list().size(), 2u);
    // sway's IPC is there: it tells where the host's windows are.
    EXPECT_TRUE(backend->hidesOwnWindows());
    EXPECT_FALSE(WlrootsDesktopBackend::open(loop, "/nonexistent/wayland-0"));
}

}  // namespace
}  // namespace tidewell::wlroots
