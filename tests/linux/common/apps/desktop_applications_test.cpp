// Desktop entries listed, launched and matched to the frontmost window.
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fakes/fake_input_platform.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/x11/input/ewmh.h"
#include "linux/x11/input/test_support.h"

namespace tidewell::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder tree to act as the data folders, so the programs installed on the
// machine do not affect the results.
class DesktopEntries : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/tidewell-apps.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    // `file` may contain a subfolder, as in "kde/beta.desktop", so the parent folders are created
    // from the full path. The stream is a temporary and closes within its statement, so the entry
    // is complete on disk on return.
    void entry(const std::string& data, const std::string& file, const std::string& body) {
        const fs::path path = root / data / "applications" / file;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "[Desktop Entry]\n" << body;
    }
    static std::string app(const std::string& name, const std::string& exec = "true") {
        return "Type=Application\nName=" + name + "\nExec=" + exec + "\n";
    }

    // An Input whose applications are those of the data folders "system" then "user".
    std::shared_ptr<Input> makeInput() {
        // The order of the folders is their precedence: an entry in "system" hides one with the
        // same id in "user".
        apps = std::make_unique<common::DesktopApplications>(
            fake.loop, nullptr, std::vector<std::string>{(root / "system").string(), (root / "user").string()});
        return Input::create({fake.loop, fake.events, fake.displays, fake.power, *apps, fake.accessibility,
                              [] { return std::nullopt; }});
    }

    fs::path root;
    FakeInputPlatform fake;
    // Declared after `fake`, whose loop it was given, so it is destroyed before that loop.
    std::unique_ptr<common::DesktopApplications> apps;
};

// Of the ten files four are listed; each of the others is left out for a reason of its own: a
// marker, the wrong type, a missing program, the wrong extension or a duplicate id.
TEST_F(DesktopEntries, ListsVisibleEntriesSortedWithTheSystemCopyWinning) {
    entry("system", "zoom.desktop", app("zoom"));
    entry("system", "org.example.Alpha.desktop", app("Alpha"));
    // A subfolder becomes part of the id, with a dash for the slash: "kde/beta.desktop" is listed
    // as "kde-beta".
    entry("system", "kde/beta.desktop", app("beta"));
    entry("system", "hidden.desktop", app("Hidden") + "Hidden=true\n");
    entry("system", "quiet.desktop", app("Quiet") + "NoDisplay=true\n");
    entry("system", "link.desktop", "Type=Link\nName=Link\nURL=https://example.org\n");
    entry("system", "missing.desktop", app("Missing") + "TryExec=/nonexistent/tidewell-program\n");
    entry("system", "notes.txt", app("Notes"));
    entry("user", "org.example.Alpha.desktop", app("Alpha (mine)"));
    entry("user", "mine.desktop", app("Mine"));
    auto input = makeInput();
    // Sorting ignores case: by bytes, "Mine" would come before "beta".
    EXPECT_EQ(input->list(), (std::vector<DesktopApp>{{"org.example.Alpha", "Alpha"},
                                                       {"kde-beta", "beta"},
                                                       {"mine", "Mine"},
                                                       {"zoom", "zoom"}}));
    EXPECT_EQ(input->apps().at("org.example.Alpha"),
              (root / "system/applications/org.example.Alpha.desktop").string());
}

TEST_F(DesktopEntries, LaunchFailureIsAnsweredAfterTheCall) {
    entry("system", "works.desktop", app("Works", "true"));
    // Present and executable, so the entry loads, but it cannot be started.
    const fs::path program = root / "broken-program";
    // The file itself exists and may be executed, but the interpreter in its first line does not
    // exist, so starting it fails only when the system tries to run it.
    std::ofstream(program) << "#!/nonexistent/tidewell-interpreter\n";
    fs::permissions(program, fs::perms::owner_all);
    entry("system", "broken.desktop", app("Broken", program.string()));
    auto input = makeInput();
    std::vector<Message> replies;
    auto reply = [&](Message m) { replies.push_back(std::move(m)); };
    input->open("works", reply);
    input->open("broken", reply);
    input->open("absent", reply);
    // Only the unknown id is answered within the call; whether the other two started is not known
    // yet.
    EXPECT_EQ(replies, (std::vector<Message>{msg::notice{"This app is unavailable. Refresh the app list."}}));
    // The processes need real time to end; the loop's clock is kept below the one second after
    // which a still-running process counts as started, however slow this machine is.
    for (int i = 0; i < 95 && replies.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // At most 95 steps of 0.01 make 0.95 virtual seconds, while up to 2.85 real seconds pass
        // for the processes to end.
        fake.loop.advance(0.01);
    }
    // Passes the one-second limit, so any late answer would show up now. A program that started
    // gives no notice, hence still two replies.
    fake.loop.advance(2.0);
    EXPECT_EQ(replies, (std::vector<Message>{msg::notice{"This app is unavailable. Refresh the app list."},
                                             msg::notice{"The Mac couldn't open this app."}}));
}

TEST_F(DesktopEntries, AnEntryRemovedSinceTheListIsUnavailable) {
    entry("system", "gone.desktop", app("Gone"));
    auto input = makeInput();
    // Listing first makes the entry known; the file is removed only afterwards, so opening has to
    // notice the change itself.
    input->list();
    fs::remove(root / "system/applications/gone.desktop");
    std::vector<Message> replies;
    input->open("gone", [&](Message m) { replies.push_back(std::move(m)); });
    EXPECT_EQ(replies, (std::vector<Message>{msg::notice{"This app is unavailable. Refresh the app list."}}));
}

// A top-level window of this process holding the focus, with the given class.
class FocusedWindow {
public:
    explicit FocusedWindow(const std::string& instanceAndClass) : c_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t mask[] = {XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, mask);
        const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
        // The process id on the window is what lets the test expect getpid() in the result.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        // WM_CLASS holds two strings, instance and class, separated by a zero byte, so its length
        // comes from size() and not from a search for the end.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(instanceAndClass.size()), instanceAndClass.data());
        showAndFocus(c_, window_);
    }
    // Closing the connection makes the server destroy the window, so each block of the test starts
    // without the one before.
    ~FocusedWindow() { xcb_disconnect(c_); }

private:
    xcb_atom_t atom(const char* name) {
        auto reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }
    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
};

TEST_F(DesktopEntries, FrontmostIsTheFocusedWindowNamedByItsEntry) {
    // Needs a real X server, so the test runs only where the environment provides one.
    if (!std::getenv("TIDEWELL_TEST_X11")) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
    entry("system", "org.example.Notes.desktop", app("Sticky Notes") + "StartupWMClass=notes-app\n");
    entry("system", "org.example.Other.desktop", app("Other"));
    auto x = x11::XConnection::open();
    ASSERT_TRUE(x);
    common::DesktopApplications applications(fake.loop, std::make_shared<x11::EwmhDesktopWindows>(x),
                                             {(root / "system").string()});
    {
        // The length is given because a plain literal would stop at the zero byte: 9 + 1 + 5 = 15.
        // The entry is found through its StartupWMClass, "notes-app".
        FocusedWindow window(std::string("notes-app\0Notes", 15));
        EXPECT_EQ(applications.frontmost(), (RunningApp{"Sticky Notes", getpid()}));
    }
    {
        // This entry has no StartupWMClass, so the match has to come from the entry's own id or
        // name.
        FocusedWindow window(std::string("other\0Other", 11));
        EXPECT_EQ(applications.frontmost(), (RunningApp{"Other", getpid()}));
    }
    {
        // No entry fits, so the class part of the window, "Unknown Tool", serves as the name.
        FocusedWindow window(std::string("unknown\0Unknown Tool", 20));
        EXPECT_EQ(applications.frontmost(), (RunningApp{"Unknown Tool", getpid()}));
    }
}

}  // namespace
}  // namespace tidewell::testing
