#include "host/desktop_probes.h"

#include <gio/gio.h>
#include <wayland-client.h>

#include <cstring>

namespace tidewell {
namespace {

bool nameHasOwner(GDBusConnection* bus, const char* name) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

void noteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    static_cast<std::set<std::string>*>(data)->insert(interface);
}
void ignoreRemoval(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener globalsListener{noteGlobal, ignoreRemoval};

}  // namespace

bool mutterAnswers() {
    // A private connection, so the probe leaves no shared bus object behind.
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return false;
    }
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    const bool answers = nameHasOwner(bus, "org.gnome.Mutter.RemoteDesktop") &&
                         nameHasOwner(bus, "org.gnome.Mutter.ScreenCast");
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return answers;
}

WaylandGlobals waylandGlobals(const std::string& waylandDisplay) {
    WaylandGlobals globals;
    wl_display* display = wl_display_connect(waylandDisplay.empty() ? nullptr : waylandDisplay.c_str());
    if (!display) return globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &globalsListener, &globals);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return globals;
}

bool wlrootsOffered(const WaylandGlobals& globals) {
    return globals.contains("zwlr_screencopy_manager_v1") && globals.contains("zwlr_virtual_pointer_manager_v1") &&
           globals.contains("zwp_virtual_keyboard_manager_v1");
}

bool kwinOffered(const WaylandGlobals& globals) {
    return globals.contains("org_kde_kwin_fake_input") && globals.contains("zxdg_output_manager_v1");
}

}  // namespace tidewell
