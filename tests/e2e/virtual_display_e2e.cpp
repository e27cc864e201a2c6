// The terminal host on a machine without a display: it says so plainly, or, with
// --virtual-display, shares a private Xvfb desktop that goes away with it.
#include <gtest/gtest.h>
#include <unistd.h>


#include "e2e/session.h"
#include "files/temp_folder.h"

namespace tidewell::e2e {
namespace {

bool installed(const char* program) {
    return ::access(("/usr/bin/" + std::string(program)).c_str(), X_OK) == 0;
}

TEST(VirtualDisplayEndToEnd, WithoutADisplayTheHostSaysHowToGetOne) {
    testing::TempFolder home;
    Host host({}, home.path(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_TRUE(host.process().waitFor(startsWith("There is no display to share")));
    EXPECT_TRUE(host.process().waitFor(contains("--virtual-display")));
    EXPECT_EQ(host.process().wait(), 1);
}

TEST(VirtualDisplayEndToEnd, SharesAPrivateDesktopAndEndsItOnExit) {
    if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    testing::TempFolder home;
    Host host({"--virtual-display", "--route", "127.0.0.1", "--secrets", (home.path() / "secrets").string()},
              home.path(), {{"DISPLAY", ""}});
    const std::string announced = "Started a private virtual display :";
    const auto started = host.process().waitFor(startsWith(announced));
    ASSERT_TRUE(started) << host.process().transcript();
    const std::string number = started->substr(announced.size(), started->find(' ', announced.size()) - announced.size());
    ASSERT_FALSE(number.empty());
    const std::string socket = "/tmp/.X11-unix/X" + number;
    EXPECT_EQ(::access(socket.c_str(), F_OK), 0) << socket;

    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const auto record = home.path() / "pad.json";
    ASSERT_EQ(pair(host, *code, "Pad", "135790", record), 0) << host.process().transcript();
    auto session = device({"connect", record.string()});
    const auto snapshot = session->waitFor(startsWith(R"({"snapshot":)"));
    ASSERT_TRUE(snapshot) << session->transcript();
    EXPECT_NE(snapshot->find(R"("screens":[{)"), std::string::npos) << *snapshot;

    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
    EXPECT_NE(::access(socket.c_str(), F_OK), 0) << "the private X server is gone";
}

}  // namespace
}  // namespace tidewell::e2e
