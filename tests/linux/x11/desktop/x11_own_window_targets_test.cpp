// Where presses and keys land on the test X server, measured against "own" windows: the
// topmost window at a point counts, a window manager's frame counts as its client, and the
// focus counts through child windows. A frame drawn beside the window and announced in
// _NET_FRAME_EXTENTS is black in the picture and kept from presses alike.
#include "linux/x11/desktop/x11_own_window_targets.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "linux/x11/capture/test_desktop.h"
#include "linux/x11/desktop/own_window_picture.h"

namespace tidewell::x11 {
namespace {

class X11OwnWindowTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_X11")) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
        desktop = std::make_unique<testing::TestDesktop>(std::getenv("DISPLAY"));
        ASSERT_TRUE(desktop->ok());
        x = XConnection::open();
        ASSERT_TRUE(x);
    }
    void TearDown() override {
        if (x) focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    }

    void focus(xcb_window_t window) {
        xcb_set_input_focus(x->get(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
    }

    // A mapped window inside `parent` at (left, top), as a window manager's frame holds its client.
    xcb_window_t child(xcb_window_t parent, int left, int top, int width, int height) {
        xcb_connection_t* c = x->get();
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, static_cast<std::int16_t>(left),
                          static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          0, nullptr);
        xcb_map_window(c, w);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return w;
    }

    std::unique_ptr<testing::TestDesktop> desktop;
    std::shared_ptr<XConnection> x;
    std::vector<std::uint32_t> own;
};

TEST_F(X11OwnWindowTargetsTest, PressesCountWhereTheHostsWindowIsTopmost) {
    const auto host = desktop->show(100, 100, testing::solid(300, 200, 255, 255, 255));
    const auto frame = desktop->show(600, 100, testing::solid(300, 200, 200, 200, 200));
    const auto framed = child(frame, 10, 30, 280, 160);
    desktop->show(300, 250, testing::solid(200, 200, 0, 0, 255));  // another program's, on top
    own = {host, framed};
    X11OwnWindowTargets targets(x, [this] { return own; });
    struct Case { Point at; bool own; };
    for (const Case& c : {Case{{101, 101}, true}, Case{{250, 200}, true}, Case{{99, 101}, false},
                          Case{{350, 280}, false},  // the other window covers the host's there
                          Case{{700, 200}, true},   // inside the frame around a host window
                          Case{{605, 105}, true},   // on the frame's own border area
                          Case{{1000, 600}, false}}) {
        EXPECT_EQ(targets.ownWindowAt(c.at), c.own) << c.at.x << "," << c.at.y;
    }
    X11OwnWindowTargets none(x, {});
    EXPECT_FALSE(none.ownWindowAt({150, 150}));
}

TEST_F(X11OwnWindowTargetsTest, KeysCountWhenTheFocusIsInTheHostsWindow) {
    const auto host = desktop->show(100, 100, testing::solid(300, 200, 255, 255, 255));
    const auto inner = child(host, 20, 20, 100, 50);
    const auto other = desktop->show(600, 100, testing::solid(300, 200, 0, 0, 255));
    own = {host};
    X11OwnWindowTargets targets(x, [this] { return own; });
    struct Case { xcb_window_t focus; bool own; };
    for (const Case& c : {Case{host, true}, Case{inner, true}, Case{other, false}, Case{XCB_NONE, false}}) {
        focus(c.focus);
        EXPECT_EQ(targets.ownWindowFocused(), c.own) << c.focus;
    }
    // With the focus following the pointer, the window under it decides.
    focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    desktop->movePointer(150, 150);
    EXPECT_TRUE(targets.ownWindowFocused());
    desktop->movePointer(700, 150);
    EXPECT_FALSE(targets.ownWindowFocused());
}

// As a window manager that does not reparent draws it: the frame is a window of its own under the
// host's, and the host's window says how far it reaches.
TEST_F(X11OwnWindowTargetsTest, AFrameDrawnBesideTheWindowIsBlackAndKeptFromPresses) {
    desktop->show(0, 0, testing::desktopPattern(desktop->width(), desktop->height()));  // never black
    desktop->show(390, 270, testing::solid(320, 240, 90, 160, 230));  // title 30 high, 10 around
    const auto host = desktop->show(400, 300, testing::solid(300, 200, 255, 255, 255));
    desktop->show(640, 250, testing::solid(100, 60, 0, 0, 255));  // covers a frame corner
    const std::uint32_t extents[] = {10, 10, 30, 10};  // left, right, top, bottom
    xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, host, x->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32,
                        4, extents);
    std::free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));

    own = {host};
    const testing::Image picture = testing::pictureHiding(std::getenv("DISPLAY"), own);
    X11OwnWindowTargets targets(x, [this] { return own; });
    struct Case { int x, y; bool black, kept; const char* where; };
    for (const Case& c : {Case{550, 285, true, true, "title bar"}, Case{390, 270, true, true, "top left corner"},
                          Case{709, 509, true, true, "bottom right corner"}, Case{550, 400, true, true, "window"},
                          // Black all the same (the picture hides the whole frame), but the press is
                          // the other program's.
                          Case{680, 280, true, false, "other window over the frame"},
                          Case{389, 300, false, false, "left of the frame"}, Case{550, 269, false, false, "above it"},
                          Case{710, 400, false, false, "right of it"}, Case{550, 510, false, false, "below it"}}) {
        EXPECT_EQ(testing::blackAt(picture, c.x, c.y), c.black) << c.where;
        EXPECT_EQ(targets.ownWindowAt({double(c.x), double(c.y)}), c.kept) << c.where;
    }
}

}  // namespace
}  // namespace tidewell::x11
