/*
 * Finds out which remote control interfaces a Wayland desktop offers, by two routes: the owners of
 * mutter's names on the session bus, and the globals a compositor announces to a new client. The
 * globals are gathered once into a set of names, which the two predicates then search without
 * connecting again.
 */
#include "host/desktop_probes.h"

#include <wayland-client.h>

#include <cstring>

#include "linux/gnome/bus.h"

namespace tidewell {
namespace {

void noteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    // `data` is the set that waylandGlobals() passed with the listener; a global announced twice
    // leaves one entry.
    static_cast<std::set<std::string>*>(data)->insert(interface);
}
void ignoreRemoval(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener globalsListener{noteGlobal, ignoreRemoval};

}  // namespace

bool mutterAnswers() {
    // A private connection, so the probe leaves no shared bus object behind.
    auto bus = gnome::Bus::open();
    // Both names must have an owner, as input and picture come from separate services; no bus at
    // all counts as no.
    return bus && bus->nameHasOwner("org.gnome.Mutter.RemoteDesktop") && bus->nameHasOwner("org.gnome.Mutter.ScreenCast");
}

WaylandGlobals waylandGlobals(const std::string& waylandDisplay) {
    WaylandGlobals globals;
    // With a null name libwayland picks the display itself, from the environment or its default.
    wl_display* display = wl_display_connect(waylandDisplay.empty() ? nullptr : waylandDisplay.c_str());
    if (!display) return globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &globalsListener, &globals);
    // The globals arrive as events, so without this wait for the server the set would still be
    // empty on return.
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
