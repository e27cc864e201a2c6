// On the two-monitor test server (Xorg, dummy driver) under openbox: the active window moves to
// the next monitor and back, and aim lands inside the second monitor.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "linux/x11/capture/x11_displays.h"
#include "fakes/fake_input_platform.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/x11/input/ewmh.h"
#include "linux/x11/input/xtest_poster.h"
#include "linux/x11/input/test_support.h"
#include "linux/x11/input/x11_input.h"

namespace tidewell::testing {
namespace {

class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("TIDEWELL_TEST_XORG_DISPLAY");
        if (!d) GTEST_SKIP() << "no two-monitor test X server (TIDEWELL_TEST_XORG_DISPLAY unset)";
        display = d;
        x = x11::XConnection::open(display.c_str());
        ASSERT_TRUE(x);
        startWindowManager();
        // Openbox runs its start-up command once it manages windows.
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(ready); })) << "openbox did not start";
        desktop.open(display, {});
        ASSERT_TRUE(desktop.input);
        input = desktop.input;
        const auto list = input->displays();
        ASSERT_EQ(list.size(), 2u);
        first = list[0];
        second = list[1];
    }

    void TearDown() override {
        if (window) xcb_destroy_window(x->get(), window);
        if (x) xcb_flush(x->get());
        if (openbox > 0) {
            kill(openbox, SIGTERM);
            waitpid(openbox, nullptr, 0);
        }
        if (!ready.empty()) std::filesystem::remove_all(ready.parent_path());
    }

    void startWindowManager() {
        ChildEnvironment env({"DISPLAY=" + display});
        char pattern[] = "/tmp/tidewell-openbox.XXXXXX";
        if (!mkdtemp(pattern)) return;
        ready = std::filesystem::path(pattern) / "ready";
        std::string startup = "touch " + ready.string();
        char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"),
                        const_cast<char*>("--startup"), startup.data(), nullptr};
        if (posix_spawnp(&openbox, "openbox", nullptr, nullptr, argv, env.get()) != 0) openbox = 0;
    }

    // A managed top-level window of this process on the first monitor.
    void openWindow() {
        xcb_connection_t* c = x->get();
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 200, 200, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        const char wmClass[] = "mover\0Mover";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_map_window(c, window);
        xcb_flush(c);
    }

    // Asks the window manager to activate the window, as a pager would.
    void activate() {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = x->atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        xcb_send_event(x->get(), 0, x->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(x->get());
    }

    std::string display;
    std::shared_ptr<x11::XConnection> x;
    X11DesktopInput desktop;
    std::shared_ptr<Input> input;
    DisplayInfo first;
    DisplayInfo second;
    pid_t openbox = 0;
    std::filesystem::path ready;
    xcb_window_t window = 0;
};

TEST_F(TwoMonitors, MoveTakesTheActiveWindowToTheNextMonitorAndBack) {
    openWindow();
    ASSERT_TRUE(eventually([&] {
        const auto managed = x->cardinals(x->root(), "_NET_CLIENT_LIST");
        return std::find(managed.begin(), managed.end(), window) != managed.end();
    })) << "openbox did not manage the window";
    activate();
    ASSERT_TRUE(eventually([&] { return x11::activeWindow(*x) == window; })) << "openbox did not focus the window";
    EXPECT_EQ(desktop.status->frontmostApp(), "Mover");
    x11::EwmhWindow frame(x, window);
    auto cornerOf = [](const DisplayInfo& d) {
        return Point{static_cast<double>(d.bounds.x) + 30, static_cast<double>(d.bounds.y) + 45};
    };
    std::vector<Message> replies;
    auto reply = [&](Message m) { replies.push_back(std::move(m)); };

    input->action(SystemAction::move, first.id, reply);
    EXPECT_TRUE(eventually([&] { return frame.position() == cornerOf(second); }))
        << "window at " << frame.position().value_or(Point{}).x << "," << frame.position().value_or(Point{}).y;
    input->action(SystemAction::move, first.id, reply);
    EXPECT_TRUE(eventually([&] { return frame.position() == cornerOf(first); }));
    input->action(SystemAction::bring, second.id, reply);
    EXPECT_TRUE(eventually([&] { return frame.position() == cornerOf(second); }));
    EXPECT_TRUE(replies.empty());
}

// The window manager leaves an override-redirect window alone: asking it to move one must not
// count as a move.
TEST_F(TwoMonitors, AWindowTheWindowManagerDoesNotMoveIsReportedUnmoved) {
    xcb_connection_t* c = x->get();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 200, 200, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(c, window);
    xcb_flush(c);
    x11::EwmhWindow frame(x, window);
    ASSERT_TRUE(eventually([&] { return frame.position() == Point{200, 200}; }));
    const Point target{static_cast<double>(second.bounds.x) + 30, static_cast<double>(second.bounds.y) + 45};
    EXPECT_FALSE(frame.moveTo(target));
    EXPECT_EQ(frame.position(), (Point{200, 200}));
    x11::EwmhWindow gone(x, xcb_generate_id(c));  // never created
    EXPECT_FALSE(gone.moveTo(target));
}

TEST_F(TwoMonitors, AimLandsInsideTheSecondMonitor) {
    struct Case {
        double x, y;
        Point expected;
    };
    const double left = static_cast<double>(second.bounds.x);
    const double top = static_cast<double>(second.bounds.y);
    const double width = static_cast<double>(second.bounds.width);
    const double height = static_cast<double>(second.bounds.height);
    const Case cases[] = {{0, 0, {left, top}},
                          {0.5, 0.5, {left + width / 2, top + height / 2}},
                          {1, 1, {left + width - 1, top + height - 1}}};
    for (const auto& c : cases) {
        input->pointer(PointerAction::aim, c.x, c.y, second.id);
        EXPECT_EQ(desktop.poster->pointerLocation(), c.expected) << c.x << "," << c.y;
        EXPECT_TRUE(contains(second.bounds, *desktop.poster->pointerLocation()));
    }
}

}  // namespace
}  // namespace tidewell::testing
