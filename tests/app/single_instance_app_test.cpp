// The desktop application started twice on one session bus: the second start asks the first to
// raise its window and ends, and the first goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/private_bus.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

// Whether something holds `name` on the bus at `address`.
bool nameHeld(const std::string& address, const std::string& name) {
    const auto send = onPath("dbus-send");
    if (!send) return false;
    Process ask(send->string(),
                {"--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    return ask.waitFor(contains("boolean true"), Process::Seconds(10)).has_value();
}

TEST(SingleInstance, ASecondStartRaisesTheFirstWindowAndEnds) {
    PrivateBus bus;
    if (bus.address().empty()) GTEST_SKIP() << bus.problem();
    if (!onPath("dbus-send")) GTEST_SKIP() << "dbus-send is not installed";
    testing::TempFolder home;
    const std::map<std::string, std::string> environment{
        {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
        {"HOME", home.path().string()},
        {"XDG_CONFIG_HOME", (home.path() / ".config").string()},
    };
    Process first(TIDEWELL_APP_PROGRAM, {"--local-test"}, environment);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!nameHeld(bus.address(), "org.tidewell.Host")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first start never took the name\n"
                                                              << first.transcript();
        ASSERT_FALSE(first.wait(Process::Seconds(0.2))) << first.transcript();
    }

    Process second(TIDEWELL_APP_PROGRAM, {"--local-test"}, environment);
    EXPECT_TRUE(second.waitFor(lineIs("Tidewell Host is running already: its window was brought forward.")))
        << second.transcript();
    EXPECT_EQ(second.wait(), 0) << second.transcript();
    EXPECT_TRUE(first.waitFor(lineIs("Brought the window forward for a second start."))) << first.transcript();
    EXPECT_FALSE(first.wait(Process::Seconds(1))) << "the first goes on\n" << first.transcript();

    // The control command finds the application, not a terminal host, and says where to answer.
    Process ctl(TIDEWELL_CTL_PROGRAM, {"status"}, environment);
    EXPECT_TRUE(ctl.waitFor(lineIs("The desktop application runs for this user: answer it in its window.")))
        << ctl.transcript();
    EXPECT_EQ(ctl.wait(), 1);
    EXPECT_TRUE(nameHeld(bus.address(), "org.tidewell.Host"));
}

}  // namespace
}  // namespace tidewell::e2e
