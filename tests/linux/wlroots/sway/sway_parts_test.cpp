// sway's IPC on the sway test desktop: a wev window is the frontmost application with its
// process, moves to the other output when tiled and to the point when floating, and display
// sleep is asked of sway.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "linux/common/apps/desktop_applications.h"
#include "linux/common/loop/qt_loop.h"
#include "linux/wlroots/sway/sway_desktop_parts.h"
#include "linux/wlroots/sway/sway_tree.h"
#include "linux/wlroots/wev_window.h"

namespace tidewell::testing {
namespace {

using namespace tidewell::wlroots;

class SwayParts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!swayRuns()) GTEST_SKIP() << "no sway test desktop (TIDEWELL_TEST_SWAY unset)";
        application();
    }
    // Moves `window` and turns the loop until sway has answered; none when it never did.
    static std::optional<bool> move(AccessibleWindow& window, Point topLeft) {
        std::optional<bool> answer;
        window.moveTo(topLeft, [&](bool moved) { answer = moved; });
        spinUntil([&] { return answer.has_value(); });
        return answer;
    }

    QObject context;
    common::QtLoop loop{&context};
    SwayIpc ipc{swayIpcSocket()};
};

TEST_F(SwayParts, FrontmostWindowMovesToTheOtherOutputAndToAPointWhenFloating) {
    WevWindow window("HEADLESS-1");
    ASSERT_TRUE(window.ok()) << window.transcript();
    auto windows = std::make_shared<SwayDesktopWindows>(ipc);
    common::DesktopApplications applications{loop, windows, {}};
    auto front = applications.frontmost();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->name, "wev");
    const auto tree = ipc.request(SwayIpc::getTree);
    ASSERT_TRUE(tree);
    const auto focused = focusedWindow(tree->object());
    ASSERT_TRUE(focused);
    EXPECT_EQ(front->pid, focused->pid);

    auto handle = windows->frontHandle();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->position(), (Point{0, 0}));

    // Tiled: to the output the point is on, where sway tiles it over the whole output.
    ASSERT_EQ(move(*handle, {640 + 30, 45}), true);
    EXPECT_EQ(handle->position(), (Point{640, 0}));
    // Floating: to the point itself.
    ASSERT_FALSE(ipc.command("[con_id=" + std::to_string(focused->id) + "] floating enable"));
    ASSERT_EQ(move(*handle, {100, 80}), true);
    EXPECT_EQ(handle->position(), (Point{100, 80}));
    // Nowhere: no output there.
    ASSERT_FALSE(ipc.command("[con_id=" + std::to_string(focused->id) + "] floating disable"));
    EXPECT_EQ(move(*handle, {5000, 5000}), false);
}

// Headless outputs keep reporting their power on, so what is checked is that sway takes the
// commands, and that a refusal comes back in sway's own words.
TEST_F(SwayParts, DisplaySleepIsAskedOfSwayAndRefusedWithoutIt) {
    SwaySessionPower power(ipc);
    EXPECT_EQ(power.sleepDisplay(), std::nullopt);
    power.wakeDisplay();
    const auto refused = ipc.command("no-such-command");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("no-such-command"), std::string::npos) << *refused;

    SwaySessionPower elsewhere(std::nullopt);
    EXPECT_EQ(elsewhere.sleepDisplay(), std::string(SwaySessionPower::cannotSleep));
    EXPECT_EQ(SwayIpc("/nonexistent/sway.sock").command("output * dpms off"), "The compositor did not answer.");
}

// Locking asks logind for the session's lock, with or without sway, and does not wait for it:
// a stand-in loginctl first on PATH records how it was called.
TEST(SwayPower, LockAsksLogindToLockTheSession) {
    application();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string bin = folder.path().toStdString();
    const std::string record = bin + "/called";
    {
        std::ofstream script(bin + "/loginctl");
        script << "#!/bin/sh\necho \"$@\" > " << record << ".part && mv " << record << ".part " << record << "\n";
    }
    std::filesystem::permissions(bin + "/loginctl", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    SwaySessionPower(std::nullopt).lock();
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(spinUntil([&] { return std::filesystem::exists(record); }));
    std::ifstream called(record);
    std::string arguments;
    std::getline(called, arguments);
    EXPECT_EQ(arguments, "lock-session");
}

}  // namespace
}  // namespace tidewell::testing
