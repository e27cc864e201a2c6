// Menus, protected entry and window moves against a Qt and a GTK 3 application with
// accessibility on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>

#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "linux/common/atspi/toolkits.h"
#include "fakes/fake_input_platform.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/x11/input/ewmh.h"
#include "linux/x11/capture/x11_displays.h"
#include "linux/x11/input/xtest_poster.h"
#include "linux/x11/input/test_support.h"
#include "linux/x11/input/x11_input.h"

namespace tidewell::testing {
namespace {

namespace fs = std::filesystem;

// The fixture application as a child process, with the lines it prints.
class Fixture {
public:
    // Starts the program with its standard output on a pipe and leaves a thread reading that pipe,
    // so lines gather even while the test is busy elsewhere. The reader runs for the whole life of
    // the object and shares `lines_` with the test's thread under `mutex_`.
    explicit Fixture(const char* program) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        ChildEnvironment env({"QT_QPA_PLATFORM=xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                              "ASAN_OPTIONS=detect_leaks=0"});
        char* argv[] = {const_cast<char*>(program), nullptr};
        // posix_spawn returns an error number instead of setting errno. A `pid_` of 0 marks a
        // failed start, which started() and the destructor both go by.
        if (posix_spawn(&pid_, program, &actions, nullptr, argv, env.get()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end: read() reports end of file only when
        // no process holds one. With it open, the reader would never finish and the destructor's
        // join would hang.
        close(out[1]);
        // `fd` is copied into the lambda because `out` is gone once the constructor returns. The
        // text is cut at newlines, so a last line without one is never recorded.
        reader_ = std::thread([this, fd = out[0]] {
            std::string line;
            char c;
            while (read(fd, &c, 1) == 1) {
                if (c != '\n') {
                    line.push_back(c);
                    continue;
                }
                std::lock_guard lock(mutex_);
                lines_.push_back(std::exchange(line, {}));
                changed_.notify_all();
            }
            close(fd);
        });
    }
    ~Fixture() {
        // The order matters: the child's exit closes the pipe, which ends the reader's loop and
        // lets the join return. The test for a positive pid matters too, as kill() with 0 would
        // signal the test's own process group.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        reader_.join();
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Waits (within a generous limit) until the fixture has printed `line`. Meanwhile this
    // thread runs GLib's default context, as the host's event loop does, so that the
    // accessibility bus gets its answers from this process.
    bool saw(const std::string& line) {
        // Lines are kept for good and searched from the start, so one printed before the call
        // counts at once, and an earlier copy of a repeated line counts as well.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::unique_lock lock(mutex_);
            // The wait lets go of the mutex so that the reader can append, and ends after 20 ms at
            // the latest so that GLib's context gets its next turn.
            if (changed_.wait_for(lock, std::chrono::milliseconds(20), [&] {
                    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
                }))
                return true;
        }
        return false;
    }
    // Hands out a copy taken under the lock, which the caller can walk through while the reader
    // goes on appending.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    pid_t pid_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

class Accessibility : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_X11") || !std::getenv("TIDEWELL_TEST_ATSPI"))
            GTEST_SKIP() << "needs the test X server and the AT-SPI bus (TIDEWELL_TEST_X11, TIDEWELL_TEST_ATSPI)";
        // mkdtemp writes the final name over the X's, so this has to be a writable array. `data`
        // is set only on success, and TearDown goes by that.
        char pattern[] = "/tmp/tidewell-atspi.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        data = pattern;
        fs::create_directories(data / "applications");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // desktop.open() is given the directory.
        std::ofstream(data / "applications/tidewell-fixture.desktop")
            << "[Desktop Entry]\nType=Application\nName=" << GetParam().name << "\nExec=" << GetParam().program
            << "\n";

        desktop.open("", {data.string()});
        ASSERT_TRUE(desktop.input);
        ASSERT_TRUE(desktop.accessibility->available());
        x = desktop.x;
        input = desktop.input;
        fixture = std::make_unique<Fixture>(GetParam().program);
        ASSERT_TRUE(fixture->started());
        ASSERT_TRUE(fixture->saw("ready"));
        // Without a window manager the keyboard focus is whoever asked last; give it to the
        // fixture outright so other clients of the test server cannot take it.
        ASSERT_TRUE(focusFixtureWindow());
        // The loop after this waits up to about 10 seconds (200 times 50 ms) for 7 commands, the
        // number the menu test expects. Running out of time is no failure here; the tests then
        // meet whatever was read.
        ASSERT_TRUE(fixture->saw("focus:password"));
        // The application registers with the accessibility bus a little after it shows, and
        // its menus fill in as it builds them.
        for (int i = 0; i < 200 && input->commands().size() < 7; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Looks through the root window's direct children, where top-level windows sit when no window
    // manager wraps them, for a viewable one with the fixture's pid. Tries for about 10 seconds,
    // since the window may not be mapped yet.
    bool focusFixtureWindow() {
        for (int i = 0; i < 200; ++i) {
            Reply tree(xcb_query_tree_reply(x->get(), xcb_query_tree(x->get(), x->root()), nullptr));
            if (!tree) return false;
            // Points into the reply's own memory, so `tree` has to outlive the inner loop.
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int c = 0; c < xcb_query_tree_children_length(tree.get()); ++c) {
                if (x11::windowPid(*x, children[c]) != fixture->pid() || !viewable(children[c])) continue;
                xcb_set_input_focus(x->get(), XCB_INPUT_FOCUS_POINTER_ROOT, children[c], XCB_CURRENT_TIME);
                // Asking for the focus is a round trip: it flushes the request above and returns
                // once the server has handled it. The answer itself is not used, only freed.
                std::free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    using Reply = x11::Reply<xcb_query_tree_reply_t>;
    // GTK also leaves an unmapped leader window carrying its process id; focus cannot go there.
    bool viewable(xcb_window_t window) {
        // The window may have gone since the tree was read; there is no reply then, and it counts
        // as not viewable.
        x11::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x->get(), xcb_get_window_attributes(x->get(), window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    void TearDown() override {
        // Stops the application before its directory goes. After a skipped SetUp both steps do
        // nothing.
        fixture.reset();
        if (!data.empty()) fs::remove_all(data);
    }

    fs::path data;
    X11DesktopInput desktop;
    std::shared_ptr<x11::XConnection> x;
    std::shared_ptr<Input> input;
    std::unique_ptr<Fixture> fixture;
};

// Compares whole sets, so an extra command fails the test just as a missing one does. The
// modifiers add up as Command 1, Shift 2, Option 4 and Control 8: Find Next, Ctrl+Alt+G, is 1 + 4
// = 5. The Window menu's Minimise has a shortcut too, but must not appear.
TEST_P(Accessibility, MenusOfferFileAndEditShortcutsOnly) {
    EXPECT_EQ(desktop.status->frontmostApp(), GetParam().name);
    std::set<std::tuple<std::string, std::uint16_t, std::int64_t>> offered;
    for (const auto& s : input->commands()) offered.emplace(s.title, s.key, s.modifiers);
    // Command = Ctrl, Shift, Option = Alt, Control = Super (Meta in Qt); both fixtures give the
    // same shortcuts.
    EXPECT_EQ(offered, (std::set<std::tuple<std::string, std::uint16_t, std::int64_t>>{
                           {"New", 0x2D, 1},
                           {"Save As…", 0x01, 3},
                           {"Quit", 0x0C, 1},
                           {"Copy", 0x08, 1},
                           {"Find Next", 0x05, 5},
                           {"Select Block", 0x0B, 8},
                           {"Reload", 0x60, 0}}));
}

TEST_P(Accessibility, ProtectedEntryFillsOnlyThePasswordFieldOfTheNamedApp) {
    const std::string name = GetParam().name;
    std::string otherCase = name;
    // tolower() is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& c : otherCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The name has to match in case as well: "tidewell fixture" does not stand for "Tidewell
    // Fixture". Both refusals come while the password field has the focus, so the name and the
    // length are what they turn on.
    EXPECT_FALSE(input->fill("s3cret", otherCase));
    EXPECT_FALSE(input->fill(std::string(513, 'p'), name));
    EXPECT_TRUE(input->fill("s3cret", name));
    EXPECT_TRUE(fixture->saw("password:s3cret"));

    input->key(0x30, 0);  // Tab: focus moves to the plain field
    ASSERT_TRUE(fixture->saw("focus:plain"));
    EXPECT_FALSE(input->fill("visible", name));
    // fill() returning false is not enough: the field's own reports must also show that no text
    // arrived.
    for (const auto& line : fixture->lines()) EXPECT_NE(line, "plain:visible");
}

TEST_P(Accessibility, MoveWithOneDisplayPutsTheWindowBackAtItsCorner) {
    std::vector<Message> replies;
    const std::uint32_t main = desktop.displays->mainDisplay();
    input->action(SystemAction::move, main, [&](Message m) { replies.push_back(m); });
    // The callback must not have been called by the time action() returns.
    EXPECT_TRUE(replies.empty());
    const Rect area = input->bounds(main);
    // The expected place is relative to the display's bounds: a display at 0,0 gives 30,45.
    const Point corner{static_cast<double>(area.x) + 30, static_cast<double>(area.y) + 45};
    x11::EwmhWindow window(x, x11::activeWindow(*x));
    // The server moves the window in its own time, so the position is polled for up to 2 seconds.
    // `at` keeps the last one read, which a failure then prints.
    std::optional<Point> at;
    for (int i = 0; i < 100; ++i) {
        at = window.position();
        if (at == corner) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(at, corner);
}

// Runs each test above once per toolkit, with the label, Qt or Gtk3, at the end of its name.
INSTANTIATE_TEST_SUITE_P(Toolkits, Accessibility, ::testing::ValuesIn(toolkits), toolkitLabel);

}  // namespace
}  // namespace tidewell::testing
