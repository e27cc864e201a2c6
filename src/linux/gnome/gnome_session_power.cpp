#include "linux/gnome/gnome_session_power.h"

namespace tidewell::gnome {
namespace {

// mutter's power-save modes (DPMS levels).
constexpr int powerOn = 0;
constexpr int powerOff = 3;

}  // namespace

void GnomeSessionPower::lock() {
    bus_->call("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "Lock", nullptr,
               [](const BusReply& reply) {
        if (reply) return;
        // No GNOME Shell to lock: ask logind for the session instead.
        const gchar* argv[] = {"loginctl", "lock-session", nullptr};
        g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr);
    });
}

void GnomeSessionPower::powerSaveMode(int mode) {
    bus_->call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig", "org.freedesktop.DBus.Properties",
               "Set", g_variant_new("(ssv)", "org.gnome.Mutter.DisplayConfig", "PowerSaveMode", g_variant_new_int32(mode)));
}

std::optional<std::string> GnomeSessionPower::sleepDisplay() {
    powerSaveMode(powerOff);
    return std::nullopt;
}

void GnomeSessionPower::wakeDisplay() { powerSaveMode(powerOn); }

}  // namespace tidewell::gnome
