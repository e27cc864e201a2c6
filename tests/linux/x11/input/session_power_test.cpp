// Lock through the session's screensaver service, and display sleep on a server without DPMS.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "linux/x11/input/x11_session_power.h"

namespace tidewell::x11 {
namespace {

// org.freedesktop.ScreenSaver on the test session bus, counting Lock calls, served from a
// thread of its own.
class FakeScreensaver {
public:
    FakeScreensaver() {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        std::atomic<bool> owned{false};
        thread_ = std::thread([this, &owned] {
            g_main_context_push_thread_default(context_);
            GError* error = nullptr;
            bus_ = g_dbus_connection_new_for_address_sync(
                std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            if (bus_) {
                GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
                    "<node><interface name='org.freedesktop.ScreenSaver'><method name='Lock'/></interface></node>",
                    nullptr);
                static const GDBusInterfaceVTable table = {
                    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                       GDBusMethodInvocation* invocation, gpointer self) {
                        if (g_strcmp0(method, "Lock") == 0) ++static_cast<FakeScreensaver*>(self)->locks;
                        g_dbus_method_invocation_return_value(invocation, nullptr);
                    },
                    nullptr, nullptr, {}};
                g_dbus_connection_register_object(bus_, "/org/freedesktop/ScreenSaver", node->interfaces[0], &table,
                                                  this, nullptr, nullptr);
                g_dbus_node_info_unref(node);
                GVariant* reply = g_dbus_connection_call_sync(
                    bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                    g_variant_new("(su)", "org.freedesktop.ScreenSaver", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                    nullptr, nullptr);
                if (reply) g_variant_unref(reply);
                owned = reply != nullptr;
            }
            if (error) g_error_free(error);
            ready_ = true;
            g_main_loop_run(loop_);
            if (bus_) g_object_unref(bus_);
            g_main_context_pop_thread_default(context_);
        });
        while (!ready_) std::this_thread::yield();
        owns = owned;
    }
    ~FakeScreensaver() {
        g_main_loop_quit(loop_);
        g_main_context_wakeup(context_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    bool owns = false;
    std::atomic<int> locks{0};

private:
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* bus_ = nullptr;
    std::atomic<bool> ready_{false};
    std::thread thread_;
};

TEST(SessionPower, LockGoesToTheScreensaverServiceWhenOneRuns) {
    if (!std::getenv("TIDEWELL_TEST_DBUS")) GTEST_SKIP() << "no test D-Bus session (TIDEWELL_TEST_DBUS unset)";
    EXPECT_FALSE(lockThroughScreensaver()) << "no screensaver service runs yet";
    FakeScreensaver screensaver;
    ASSERT_TRUE(screensaver.owns);
    EXPECT_TRUE(lockThroughScreensaver());
    EXPECT_EQ(screensaver.locks.load(), 1);
}

TEST(SessionPower, DisplaySleepWithoutDpmsSaysWhy) {
    if (!std::getenv("TIDEWELL_TEST_X11")) GTEST_SKIP() << "no test X server (TIDEWELL_TEST_X11 unset)";
    auto x = XConnection::open();
    ASSERT_TRUE(x);
    X11SessionPower power(x);
    // The test servers have no DPMS, so sleep must fail with a reason rather than pretend.
    EXPECT_EQ(power.sleepDisplay(), "This display has no power saving (DPMS), so it can’t sleep.");
    power.wakeDisplay();
    EXPECT_FALSE(xcb_connection_has_error(x->get()));
}

}  // namespace
}  // namespace tidewell::x11
