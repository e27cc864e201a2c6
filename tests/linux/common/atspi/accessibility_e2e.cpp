// The terminal host on a private X server with a GTK 3 or a Qt application in front, its main
// loop running as it always does: a device reads the application's menus and fills its password
// field, over and over, and every ping after that is answered at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/session.h"
#include "linux/common/atspi/toolkits.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::qtFixture;
using testing::Toolkit;
using testing::toolkitLabel;
using testing::toolkits;

const char* const filled = R"({"notice":{"_0":"Filled. Review on the Mac before submitting."}})";
const char* const declined = R"({"notice":{"_0":"Mac declined. Select a supported secure field and try again."}})";
// The File menu's first shortcut, Ctrl+N, as the device gets it.
const char* const newItem = R"("key":45,"modifiers":1,"title":"New")";

std::string protectedEntry(const std::string& text, const std::string& app) {
    return R"({"protectedEntry":{"_0":")" + text + R"(","_1":")" + app + "\"}}\n";
}

// The host in loopback test mode on a private X server, with a paired device's session and the
// fixture application in front.
class HostWithApplication : public ::testing::Test {
protected:
    void start(const Toolkit& toolkit, const std::vector<std::string>& appArguments = {}) {
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "needs Xvfb and xdotool";
        if (!serviceRuns("TIDEWELL_TEST_ATSPI")) GTEST_SKIP() << "needs the AT-SPI bus (TIDEWELL_TEST_ATSPI)";
        ASSERT_FALSE(x.display().empty()) << "the private X server did not start";

        const fs::path data = home.path() / ".local" / "share";
        fs::create_directories(data / "applications");
        testing::writeFile(data / "applications" / "tidewell-fixture.desktop",
                           std::string("[Desktop Entry]\nType=Application\nName=") + toolkit.name +
                               "\nExec=" + toolkit.program + "\n");

        app = std::make_unique<Process>(toolkit.program, appArguments,
                                        std::map<std::string, std::string>{
                                            {"DISPLAY", x.display()},
                                            {"QT_QPA_PLATFORM", "xcb"},
                                            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        ASSERT_TRUE(app->waitFor(lineIs("ready"))) << app->transcript();
        // No window manager runs here: the keyboard focus makes the application frontmost.
        const std::map<std::string, std::string> onDisplay{{"DISPLAY", x.display()}};
        Process search("/usr/bin/xdotool", {"search", "--sync", "--onlyvisible", "--pid", std::to_string(app->pid())},
                       onDisplay);
        const auto window = search.waitFor([](const std::string& line) { return !line.empty(); });
        ASSERT_TRUE(window) << search.transcript();
        Process focus("/usr/bin/xdotool", {"windowfocus", "--sync", *window}, onDisplay);
        ASSERT_EQ(focus.wait(), 0) << focus.transcript();
        ASSERT_TRUE(app->waitFor(lineIs("focus:password"))) << app->transcript();

        host = std::make_unique<Host>(std::vector<std::string>{"--local-test", "--allow-input"}, home.path(),
                                      std::map<std::string, std::string>{{"DISPLAY", x.display()},
                                                                         {"XDG_DATA_HOME", data.string()}});
        std::string problem;
        session = connectPaired(*host, home.path(), problem);
        ASSERT_TRUE(session) << problem;
    }

    void send(const std::string& line) { ASSERT_TRUE(session->write(line)); }

    // The host answers a ping within a generous deadline: its loop is turning. Numbers far from
    // the device's own pings (1, 2, ...).
    void expectPong(int n) {
        send("{\"ping\":{\"_0\":" + std::to_string(n) + "}}\n");
        EXPECT_TRUE(session->waitFor(lineIs("{\"pong\":{\"_0\":" + std::to_string(n) + "}}"), 2s))
            << "no pong " << n << "\n"
            << session->transcript();
    }

    std::optional<std::string> menu(Process::Seconds within = 10s) {
        send(R"({"action":{"_0":"menu"}})" "\n");
        return session->waitFor(startsWith(R"({"menu":)"), within);
    }

    // The application registers with the accessibility bus a little after it shows: asks until
    // its menus are read.
    void awaitMenus() {
        std::optional<std::string> reply;
        for (int i = 0; i < 40; ++i) {
            reply = menu();
            ASSERT_TRUE(reply) << session->transcript();
            if (reply->find(newItem) != std::string::npos) return;
            std::this_thread::sleep_for(250ms);
        }
        FAIL() << "the menus never showed: " << *reply;
    }

    PrivateX x;
    testing::TempFolder home;
    std::unique_ptr<Process> app;
    std::unique_ptr<Host> host;
    std::unique_ptr<Process> session;
};

class AccessibilityEndToEnd : public HostWithApplication, public ::testing::WithParamInterface<Toolkit> {
protected:
    void SetUp() override { start(GetParam()); }
};

TEST_P(AccessibilityEndToEnd, MenusAndProtectedEntryLeavePingsAnswered) {
    const std::string name = GetParam().name;
    ASSERT_NO_FATAL_FAILURE(awaitMenus());
    expectPong(1001);
    std::optional<std::string> reply;

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        reply = menu();
        ASSERT_TRUE(reply) << session->transcript();
        EXPECT_NE(reply->find(newItem), std::string::npos) << *reply;
        const std::string secret = "s3cret-" + std::to_string(round);
        send(protectedEntry(secret, name));
        ASSERT_TRUE(session->waitFor(lineIs(filled), 10s)) << session->transcript();
        EXPECT_TRUE(app->waitFor(lineIs("password:" + secret), 10s)) << app->transcript();
        expectPong(2000 + round);
        if (HasFailure()) return;
    }

    // Tab from the device moves the focus to the plain field, which protected entry refuses.
    send(R"({"key":{"_0":48,"_1":0}})" "\n");
    ASSERT_TRUE(app->waitFor(lineIs("focus:plain"), 10s)) << app->transcript();
    send(protectedEntry("visible", name));
    EXPECT_TRUE(session->waitFor(lineIs(declined), 10s)) << session->transcript();
    expectPong(3001);
    for (const auto& line : app->output()) EXPECT_NE(line, "plain:visible");

    host->type("quit");
    EXPECT_EQ(host->process().wait(), 0) << host->process().transcript();
}

INSTANTIATE_TEST_SUITE_P(Toolkits, AccessibilityEndToEnd, ::testing::ValuesIn(toolkits), toolkitLabel);

class StallingApplicationEndToEnd : public HostWithApplication {
protected:
    void SetUp() override { start(qtFixture, {"--commands"}); }  // the Qt fixture can stall on demand
};

// The application stops answering (for 20 seconds) as the host reads its first menu item:
// the host gives the reading up after one call's timeout instead of waiting one out for every
// object it meant to visit, and goes on answering.
TEST_F(StallingApplicationEndToEnd, MenusOfAnApplicationThatStopsAnsweringCostOneTimeout) {
    ASSERT_NO_FATAL_FAILURE(awaitMenus());
    ASSERT_TRUE(app->write("stall\n"));
    ASSERT_TRUE(app->waitFor(lineIs("armed"))) << app->transcript();
    const auto reply = menu(5s);
    ASSERT_TRUE(reply) << "no menu reply in time\n" << session->transcript();
    EXPECT_EQ(*reply, R"({"menu":{"_0":[]}})");
    EXPECT_TRUE(app->waitFor(lineIs("stalling"), 1s)) << app->transcript();
    expectPong(4001);
    send(protectedEntry("s3cret", qtFixture.name));
    EXPECT_TRUE(session->waitFor(lineIs(declined), 5s)) << session->transcript();
    expectPong(4002);
}

}  // namespace
}  // namespace tidewell::e2e
