// On the two-monitor test server (Xorg, dummy driver) under openbox, with Qt's main loop turning:
// the active window moves to the next monitor and back, a window openbox does not move is
// reported unmoved without holding up the loop, and aim lands inside the second monitor.
#include <gtest/gtest.h>

#include <QObject>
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
#include "fakes/fake_applications.h"
#include "fakes/fake_input_platform.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/common/loop/qt_loop.h"
#include "linux/x11/input/ewmh.h"
#include "linux/x11/input/xtest_poster.h"
#include "linux/x11/input/test_support.h"
#include "linux/x11/input/x11_input.h"
#include "support/qt_events.h"

namespace tidewell::testing {
namespace {

class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("TIDEWELL_TEST_XORG_DISPLAY");
        if (!d) GTEST_SKIP() << "no two-monitor test X server (TIDEWELL_TEST_XORG_DISPLAY unset)";
        application();
        display = d;
        x = x11::XConnection::open(display.c_str());
        ASSERT_TRUE(x);
        startWindowManager();
        // Openbox runs its start-up command once it manages windows.
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(ready); })) << "openbox did not start";
        desktop.open(display, {}, &loop);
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

    // An override-redirect window on the first monitor: openbox leaves it where it is.
    void openUnmanagedWindow() {
        xcb_connection_t* c = x->get();
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 200, 200, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_map_window(c, window);
        xcb_flush(c);
    }

    Point cornerOf(const DisplayInfo& d) const {
        return Point{static_cast<double>(d.bounds.x) + 30, static_cast<double>(d.bounds.y) + 45};
    }

    QObject context;
    common::QtLoop loop{&context};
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
    std::vector<Message> replies;
    auto reply = [&](Message m) { replies.push_back(std::move(m)); };

    input->action(SystemAction::move, first.id, reply);
    EXPECT_TRUE(spinUntil([&] { return frame.position() == cornerOf(second); }))
        << "window at " << frame.position().value_or(Point{}).x << "," << frame.position().value_or(Point{}).y;
    input->action(SystemAction::move, first.id, reply);
    EXPECT_TRUE(spinUntil([&] { return frame.position() == cornerOf(first); }));
    input->action(SystemAction::bring, second.id, reply);
    EXPECT_TRUE(spinUntil([&] { return frame.position() == cornerOf(second); }));
    EXPECT_TRUE(replies.empty());

    // Each answer came as the window got there: a move asked now is not held up behind one.
    std::optional<bool> moved;
    frame.moveTo(cornerOf(first), [&](bool m) { moved = m; });
    EXPECT_TRUE(spinUntil([&] { return moved.has_value(); }));
    EXPECT_EQ(moved, true);
    EXPECT_EQ(frame.position(), cornerOf(first));
}

// The window manager leaves an override-redirect window alone: asking it to move one must not
// count as a move.
TEST_F(TwoMonitors, AWindowTheWindowManagerDoesNotMoveIsReportedUnmoved) {
    openUnmanagedWindow();
    x11::EwmhWindow frame(x, window);
    ASSERT_TRUE(eventually([&] { return frame.position() == Point{200, 200}; }));
    std::optional<bool> moved;
    frame.moveTo(cornerOf(second), [&](bool m) { moved = m; });
    EXPECT_TRUE(spinUntil([&] { return moved.has_value(); }));
    EXPECT_EQ(moved, false);
    EXPECT_EQ(frame.position(), (Point{200, 200}));
    x11::EwmhWindow gone(x, xcb_generate_id(x->get()));  // never created
    std::optional<bool> goneMoved;
    gone.moveTo(cornerOf(second), [&](bool m) { goneMoved = m; });
    EXPECT_EQ(goneMoved, false);  // known at once: there is nothing to wait for
}

// The frontmost window is one openbox will not move. While the move waits out its deadline the
// main loop goes on (what was posted after the request runs, a timer keeps firing), and then
// the device hears that the window cannot move.
TEST_F(TwoMonitors, ARefusedMoveWaitsForItsDeadlineWithoutHoldingUpTheLoop) {
    openUnmanagedWindow();
    x11::EwmhWindow frame(x, window);
    ASSERT_TRUE(eventually([&] { return frame.position() == Point{200, 200}; }));

    // That window in front, as the window manager would report a focused one.
    struct OneWindow final : DesktopWindows {
        std::shared_ptr<x11::XConnection> x;
        xcb_window_t window;
        std::optional<FrontWindow> front() override { return FrontWindow{getpid(), std::nullopt}; }
        std::unique_ptr<AccessibleWindow> frontHandle() override { return std::make_unique<x11::EwmhWindow>(x, window); }
    };
    auto windows = std::make_shared<OneWindow>();
    windows->x = x;
    windows->window = window;
    common::AtspiAccessibility accessibility(windows);
    FakeApplications applications(loop);
    applications.front = RunningApp{"Mover", getpid()};
    auto mover = Input::create({loop, *desktop.poster, *desktop.displays, desktop.fake.power, applications,
                                accessibility, [] { return std::nullopt; }});

    LoopRecord record;
    mover->action(SystemAction::move, first.id, [&](Message m) {
        const auto* notice = std::get_if<msg::notice>(&m);
        record.note(notice ? notice->text : "another reply");
    });
    loop.post([&] { record.note("posted"); });
    ASSERT_TRUE(spinUntil([&] { return record.events().size() == 2; }));
    EXPECT_EQ(record.events(), (std::vector<std::string>{"posted", std::string(Input::windowCantMove)}));
    // The timer kept firing through the wait for the deadline.
    EXPECT_GT(record.ticksAt(1), 0);
    EXPECT_EQ(frame.position(), (Point{200, 200}));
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
