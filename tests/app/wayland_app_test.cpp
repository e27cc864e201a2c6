// The real desktop application on the headless sway desktop, as a native Wayland client (no
// X display at all): its window is one of the compositor's own, a screen reader can read and
// operate it, and its permission rows and own-window notice say what the desktop's backend
// answered.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/atspi_client.h"
#include "core/ui/dashboard.h"
#include "e2e/process.h"

namespace tidewell::app::testing {
namespace {

namespace fs = std::filesystem;

// The compositor's window tree, as its IPC reports it.
std::string swayTree() {
    std::string tree;
    const std::string command = "swaymsg -s '" + std::string(std::getenv("TIDEWELL_TEST_SWAYSOCK")) + "' -t get_tree";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) tree.append(buffer, n);
        pclose(pipe);
    }
    return tree;
}

class OnSway : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_SWAY") || !std::getenv("TIDEWELL_TEST_ATSPI"))
            GTEST_SKIP() << "needs the sway test desktop and the AT-SPI bus (TIDEWELL_TEST_SWAY, TIDEWELL_TEST_ATSPI)";
        char pattern[] = "/tmp/tidewell-app-sway.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        home_ = pattern;
        // No DISPLAY: nothing of the application may reach for an X server.
        app_ = std::make_unique<e2e::Process>(
            "/usr/bin/env", std::vector<std::string>{"-u", "DISPLAY", TIDEWELL_APP_PROGRAM, "--local-test"},
            std::map<std::string, std::string>{{"HOME", home_.string()},
                                               {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                                               {"XDG_SESSION_TYPE", "wayland"},
                                               {"WAYLAND_DISPLAY", std::getenv("TIDEWELL_TEST_SWAY_WAYLAND")},
                                               {"QT_QPA_PLATFORM", "wayland"},
                                               {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                                               {"QT_ACCESSIBILITY", "1"}});
        ASSERT_TRUE(app_->waitFor(e2e::contains("(a wlroots compositor)"))) << app_->transcript();
        ASSERT_TRUE(client_.attach(app_->pid())) << app_->transcript();
    }

    void TearDown() override {
        if (HasFailure() && app_) std::printf("--- output\n%s\n", app_->transcript().c_str());
        app_.reset();
        if (!home_.empty()) fs::remove_all(home_);
    }

    bool shows(AtspiRole role, const std::string& name) { return bool(client_.waitFor(role, name)); }
    bool showsNow(AtspiRole role, const std::string& name) {
        return !client_.findAll(showing(role, name)).empty();
    }
    // Showing labels whose text holds `part`.
    std::vector<std::string> labelsWith(const std::string& part) {
        std::vector<std::string> found;
        for (const Accessible& a : client_.findAll([&](const Accessible& a) {
                 return a.role() == ATSPI_ROLE_LABEL && a.has(ATSPI_STATE_SHOWING) &&
                        a.name().find(part) != std::string::npos;
             }))
            found.push_back(a.name());
        return found;
    }

    fs::path home_;
    std::unique_ptr<e2e::Process> app_;
    AtspiClient client_;
};

TEST_F(OnSway, TheWindowIsTheCompositorsAndSaysWhatTheDeviceSees) {
    // A native Wayland toplevel of sway's (sway here runs without XWayland).
    std::string tree;
    for (int i = 0; i < 100 && (tree = swayTree()).find("\"org.tidewell.host\"") == std::string::npos; ++i)
        AtspiClient::pump();
    EXPECT_NE(tree.find("\"app_id\": \"org.tidewell.host\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"shell\": \"xdg_shell\""), std::string::npos) << tree;

    // Operable by a screen reader: the walkthrough it opens on first start closes on "Skip". (A
    // first start on a busy machine, beside the other desktops' tests, may take a while to reach
    // the accessibility bus.)
    Accessible skip = client_.waitFor(ATSPI_ROLE_PUSH_BUTTON, "Skip", AtspiClient::Seconds(60));
    ASSERT_TRUE(skip);
    ASSERT_TRUE(skip.act("Press"));
    ASSERT_TRUE(client_.waitUntil([&] { return !showsNow(ATSPI_ROLE_LABEL, "Meet Tidewell"); }));
    ASSERT_TRUE(shows(ATSPI_ROLE_LABEL, "This computer"));

    // sway's tree names the window's process, the app's own (it runs the host in-process): so
    // the host keeps its window out of the picture and off the device's presses, and no notice
    // warns of it. Where it cannot read the screen, the screen row says why instead of advising
    // to grant access, and there is no picture for the notice to speak of either.
    EXPECT_NE(tree.find("\"pid\": " + std::to_string(app_->pid()) + ","), std::string::npos) << tree;
    const std::string notice(tidewell::ownWindowsNotice);
    const bool screenRead = !showsNow(ATSPI_ROLE_PUSH_BUTTON, "Set up Screen Recording");
    std::printf("The host %s this sway desktop's screen.\n", screenRead ? "reads" : "cannot read");
    EXPECT_FALSE(showsNow(ATSPI_ROLE_LABEL, notice));
    if (!screenRead) {
        const auto reasons = labelsWith("No setting grants this");
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_NE(reasons.front().find("wlroots"), std::string::npos) << reasons.front();
        EXPECT_TRUE(labelsWith("After granting screen access").empty());
    }
}

}  // namespace
}  // namespace tidewell::app::testing
