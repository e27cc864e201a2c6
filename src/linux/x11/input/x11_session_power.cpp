#include "linux/x11/input/x11_session_power.h"

#include <gio/gio.h>
#include <xcb/dpms.h>

namespace tidewell::x11 {
namespace {

constexpr const char* screensaverName = "org.freedesktop.ScreenSaver";

bool nameHasOwner(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

}  // namespace

bool lockThroughScreensaver() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    const bool owned = nameHasOwner(bus, screensaverName);
    if (owned) {
        GVariant* reply = g_dbus_connection_call_sync(bus, screensaverName, "/org/freedesktop/ScreenSaver",
                                                      screensaverName, "Lock", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
    }
    g_object_unref(bus);
    return owned;
}

void X11SessionPower::lock() {
    if (lockThroughScreensaver()) return;
    // A fixed argument list, no shell; the child is reaped by GLib and not awaited.
    gchar* argv[] = {const_cast<gchar*>("loginctl"), const_cast<gchar*>("lock-session"), nullptr};
    g_spawn_async(nullptr, argv, nullptr,
                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                  nullptr, nullptr, nullptr, nullptr);
}

bool X11SessionPower::dpmsCapable() {
    xcb_connection_t* c = connection_->get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_dpms_id);
    if (!extension || !extension->present) return false;
    Reply<xcb_dpms_capable_reply_t> capable(xcb_dpms_capable_reply(c, xcb_dpms_capable(c), nullptr));
    return capable && capable->capable;
}

std::optional<std::string> X11SessionPower::sleepDisplay() {
    if (!dpmsCapable()) return "This display has no power saving (DPMS), so it can’t sleep.";
    xcb_connection_t* c = connection_->get();
    xcb_dpms_enable(c);
    auto error = xcb_request_check(c, xcb_dpms_force_level_checked(c, XCB_DPMS_DPMS_MODE_OFF));
    if (error) {
        std::free(error);
        return "The display refused to sleep.";
    }
    return std::nullopt;
}

void X11SessionPower::wakeDisplay() {
    xcb_connection_t* c = connection_->get();
    // Counts as user activity: the screensaver's idle time starts again.
    xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
    if (dpmsCapable()) xcb_dpms_force_level(c, XCB_DPMS_DPMS_MODE_ON);
    xcb_flush(c);
}

}  // namespace tidewell::x11
