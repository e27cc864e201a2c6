// Under openbox on the two-monitor test server: the frame openbox draws around a host window (the
// title bar with the window's title, the borders) is black in the picture, exactly where the
// device's presses are kept back, and follows the window as it moves and unmaps; a window openbox
// leaves alone is black over its own rectangle only.
#include <gtest/gtest.h>

#include <cstdlib>

#include "linux/x11/capture/test_desktop.h"
#include "linux/x11/desktop/own_window_picture.h"
#include "linux/x11/desktop/x11_own_window_targets.h"
#include "linux/x11/input/test_support.h"

namespace tidewell::x11 {
namespace {

using testing::blackAt;
using testing::eventually;

class OwnWindowFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("TIDEWELL_TEST_XORG_DISPLAY");
        if (!d) GTEST_SKIP() << "no two-monitor test X server (TIDEWELL_TEST_XORG_DISPLAY unset)";
        display = d;
        x = XConnection::open(display.c_str());
        ASSERT_TRUE(x);
        desktop = std::make_unique<testing::TestDesktop>(display);
        ASSERT_TRUE(desktop->ok());
        // Something never black under every window, so that only blacking out makes black.
        pattern = testing::desktopPattern(desktop->width(), desktop->height());
        background = desktop->show(0, 0, pattern);
        desktop->lower(background);
        manager = std::make_unique<testing::WindowManager>(display);
        ASSERT_TRUE(eventually([&] { return manager->ready(); })) << "openbox did not start";
    }

    void TearDown() override {
        if (window) xcb_destroy_window(x->get(), window);
        if (x) xcb_flush(x->get());
        manager.reset();
        desktop.reset();
    }

    // A titled top-level window for openbox to frame, at (200, 200) of the first monitor.
    void openWindow() {
        xcb_connection_t* c = x->get();
        window = xcb_generate_id(c);
        const std::uint32_t white = xcb_setup_roots_iterator(xcb_get_setup(c)).data->white_pixel;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x->root(), 200, 200, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &white);
        const std::string title = "Tidewell";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x->atom("_NET_WM_NAME"), x->atom("UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_map_window(c, window);
        xcb_flush(c);
    }

    // The child of the root holding `w` and its rectangle, border included; none while `w` is
    // not viewable.
    std::optional<Rect> frameOf(xcb_window_t w) {
        xcb_connection_t* c = x->get();
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
        for (int level = 0; level < 16; ++level) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
            if (!tree) return std::nullopt;
            if (tree->parent == x->root()) break;
            w = tree->parent;
        }
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        if (!g) return std::nullopt;
        return Rect{g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
    }

    // The framed window's frame once openbox has reparented it and drawn its title bar.
    Rect managedFrame() {
        std::optional<Rect> frame;
        const bool framed = eventually([&] {
            frame = frameOf(window);
            if (!frame || frame->height <= 300) return false;
            // Drawn: the title bar is not black on the screen itself.
            return !blackAt(shown({}), frame->x + frame->width / 2, frame->y + 4);
        });
        EXPECT_TRUE(framed) << "openbox did not frame the window";
        return frame.value_or(Rect{});
    }

    // The picture as the screen is now. Openbox stacks the windows it manages below the ones it
    // leaves alone, and the server forgets what the background showed where a window was: it
    // goes back under and is drawn again first.
    testing::Image shown(std::vector<std::uint32_t> own) {
        desktop->lower(background);
        desktop->paint(background, pattern);
        return testing::pictureHiding(display, std::move(own));
    }

    // Every point of `frame` on the table is black and kept from presses; every point just
    // outside it is shown and takes presses.
    void expectHiddenExactly(const Rect& frame, std::vector<std::uint32_t> own) {
        const testing::Image picture = shown(own);
        X11OwnWindowTargets targets(x, [own] { return own; });
        const std::int64_t right = frame.x + frame.width - 1, bottom = frame.y + frame.height - 1;
        struct Case { std::int64_t x, y; bool hidden; const char* where; };
        for (const Case& c : {Case{frame.x + frame.width / 2, frame.y + 4, true, "title bar"},
                              Case{frame.x, frame.y, true, "top left corner"},
                              Case{right, bottom, true, "bottom right corner"},
                              Case{frame.x + frame.width / 2, frame.y + frame.height / 2, true, "middle"},
                              Case{frame.x - 1, frame.y, false, "left of it"},
                              Case{frame.x, frame.y - 1, false, "above it"},
                              Case{right + 1, bottom, false, "right of it"},
                              Case{right, bottom + 1, false, "below it"}}) {
            EXPECT_EQ(blackAt(picture, c.x, c.y), c.hidden) << c.where << " " << c.x << "," << c.y;
            EXPECT_EQ(targets.ownWindowAt({double(c.x), double(c.y)}), c.hidden) << c.where << " " << c.x << "," << c.y;
        }
    }

    std::string display;
    std::shared_ptr<XConnection> x;
    std::unique_ptr<testing::TestDesktop> desktop;
    std::unique_ptr<testing::WindowManager> manager;
    testing::Image pattern;
    std::uint32_t background = 0;
    xcb_window_t window = 0;
};

TEST_F(OwnWindowFramesTest, TheWholeFrameIsBlackWherePressesAreKeptBackAndFollowsTheWindow) {
    openWindow();
    const Rect frame = managedFrame();
    ASSERT_GT(frame.height, 300);
    expectHiddenExactly(frame, {window});

    // Moved: the frame is black where it went, the place it left is shown again.
    const std::uint32_t to[] = {700, 400};
    xcb_configure_window(x->get(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
    xcb_flush(x->get());
    std::optional<Rect> moved;
    ASSERT_TRUE(eventually([&] {
        moved = frameOf(window);
        return moved && moved->x != frame.x && moved->y != frame.y;
    })) << "openbox did not move the window";
    expectHiddenExactly(*moved, {window});
    EXPECT_FALSE(blackAt(shown({window}), frame.x + 2, frame.y + 2));

    // Unmapped: nothing is black any more.
    xcb_unmap_window(x->get(), window);
    xcb_flush(x->get());
    ASSERT_TRUE(eventually([&] { return !frameOf(window); }));
    const testing::Image picture = shown({window});
    EXPECT_FALSE(blackAt(picture, moved->x + moved->width / 2, moved->y + 4));
    EXPECT_FALSE(blackAt(picture, moved->x + moved->width / 2, moved->y + moved->height / 2));
}

// Override-redirect, as menus and pop-ups are: openbox neither frames nor moves it.
TEST_F(OwnWindowFramesTest, AWindowWithoutAFrameIsBlackOverItsOwnRectangleOnly) {
    const auto plain = desktop->show(300, 250, testing::solid(320, 180, 255, 255, 255));
    ASSERT_EQ(frameOf(plain), (Rect{300, 250, 320, 180}));
    expectHiddenExactly(Rect{300, 250, 320, 180}, {plain});
}

}  // namespace
}  // namespace tidewell::x11
