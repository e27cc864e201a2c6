/*
 * Turns mutter's configuration reply into a flat list of displays. monitorsOf first indexes the
 * physical monitors by connector, with current mode and name; monitorDisplaysOf then walks the
 * logical monitors, looks up the first member of each, and works out bounds and scale. Names are
 * made distinct at the end, once the whole list is known. Values fetched as children are new
 * references and are released by hand, while strings read with & are borrowed and copied before
 * that.
 */
#include "linux/gnome/monitor_state.h"

#include <cmath>
#include <map>

namespace tidewell::gnome {
namespace {

struct Mode {
    int width = 0;
    int height = 0;
};

// A mode left at 0 by 0 means that no mode is current; monitorDisplaysOf leaves such a monitor
// out.
struct Monitor {
    Mode mode;
    std::string name;
};

// The current mode and the display name of each monitor, by connector.
std::map<std::string, Monitor> monitorsOf(GVariant* monitors) {
    std::map<std::string, Monitor> found;
    GVariantIter iter;
    g_variant_iter_init(&iter, monitors);
    GVariant* monitor = nullptr;
    while ((monitor = g_variant_iter_next_value(&iter))) {
        const gchar* connector = nullptr;
        g_variant_get_child(monitor, 0, "(&s&s&s&s)", &connector, nullptr, nullptr, nullptr);
        Monitor entry;
        GVariant* modes = g_variant_get_child_value(monitor, 1);
        GVariantIter modeIter;
        g_variant_iter_init(&modeIter, modes);
        GVariant* mode = nullptr;
        while ((mode = g_variant_iter_next_value(&modeIter))) {
            gint32 width = 0, height = 0;
            g_variant_get_child(mode, 1, "i", &width);
            g_variant_get_child(mode, 2, "i", &height);
            GVariant* properties = g_variant_get_child_value(mode, 6);
            gboolean current = FALSE;
            // When the key is missing, the lookup leaves the variable alone, so a mode counts as
            // current only if it says so.
            g_variant_lookup(properties, "is-current", "b", &current);
            if (current) entry.mode = Mode{width, height};
            g_variant_unref(properties);
            g_variant_unref(mode);
        }
        g_variant_unref(modes);
        GVariant* properties = g_variant_get_child_value(monitor, 2);
        const gchar* displayName = nullptr;
        if (g_variant_lookup(properties, "display-name", "&s", &displayName) && displayName)
            entry.name = displayName;
        g_variant_unref(properties);
        // The name is never empty unless the connector is, so a display can always be shown by
        // something.
        if (entry.name.empty()) entry.name = connector;
        found[connector] = entry;
        g_variant_unref(monitor);
    }
    return found;
}

}  // namespace

std::uint32_t displayIdOf(const std::string& connector) {
    // FNV-1a: a fixed function of the name, so ids survive restarts of the host and of mutter.
    std::uint32_t hash = 2166136261u;
    // The bytes are taken as unsigned: a signed char of 0x80 or more would be sign-extended and
    // give another id. The multiplication wraps at 32 bits by design of the hash.
    for (unsigned char c : connector) {
        hash ^= c;
        hash *= 16777619u;
    }
    // Zero is kept free because MutterDisplays::mainDisplay returns it for no display.
    return hash == 0 ? 1 : hash;
}

std::vector<MonitorDisplay> monitorDisplaysOf(GVariant* state) {
    // The whole type is checked up front, so the child reads below can use fixed indexes and
    // formats without testing each one.
    if (!state || !g_variant_is_of_type(state, G_VARIANT_TYPE("(ua((ssss)a(siiddada{sv})a{sv})"
                                                              "a(iiduba(ssss)a{sv})a{sv})")))
        return {};
    GVariant* monitorList = g_variant_get_child_value(state, 1);
    GVariant* logicalList = g_variant_get_child_value(state, 2);
    GVariant* properties = g_variant_get_child_value(state, 3);
    const auto monitors = monitorsOf(monitorList);
    // In the physical layout mode positions and sizes are pixels; in the logical one, points.
    guint32 layoutMode = 1;
    // A reply without this property keeps the default of 1 and is treated as physical.
    g_variant_lookup(properties, "layout-mode", "u", &layoutMode);
    const bool logical = layoutMode == 2;

    std::vector<MonitorDisplay> displays;
    GVariantIter iter;
    g_variant_iter_init(&iter, logicalList);
    GVariant* entry = nullptr;
    while ((entry = g_variant_iter_next_value(&iter))) {
        gint32 x = 0, y = 0;
        gdouble scale = 1;
        guint32 transform = 0;
        gboolean primary = FALSE;
        g_variant_get_child(entry, 0, "i", &x);
        g_variant_get_child(entry, 1, "i", &y);
        g_variant_get_child(entry, 2, "d", &scale);
        g_variant_get_child(entry, 3, "u", &transform);
        g_variant_get_child(entry, 4, "b", &primary);
        GVariant* members = g_variant_get_child_value(entry, 5);
        // A logical monitor with no members gives no display. Where several are mirrored, the
        // first stands for them all.
        if (g_variant_n_children(members) > 0) {
            const gchar* connector = nullptr;
            g_variant_get_child(members, 0, "(&s&s&s&s)", &connector, nullptr, nullptr, nullptr);
            auto monitor = monitors.find(connector);
            if (monitor != monitors.end() && monitor->second.mode.width > 0) {
                int width = monitor->second.mode.width;
                int height = monitor->second.mode.height;
                if (transform % 2 == 1) std::swap(width, height);  // turned a quarter
                // In the physical mode the scale is reported as 1, whatever mutter states. The
                // test for a positive scale also keeps the divisions below from dividing by zero.
                const double pointScale = logical && scale > 0 ? scale : 1.0;
                MonitorDisplay display;
                display.connector = connector;
                display.primary = primary;
                display.info.id = displayIdOf(connector);
                display.info.name = monitor->second.name;
                // With a 3840x2160 mode, transform 1 and scale 1.5 in the logical mode, the swap
                // gives 2160x3840 and the bounds become 1440x2560. In the physical mode they stay
                // 2160x3840. Fractions are rounded: 1366 at 1.25 is 1092.8, so 1093.
                display.info.bounds = Rect{x, y, std::lround(width / pointScale), std::lround(height / pointScale)};
                display.info.scale = pointScale;
                displays.push_back(std::move(display));
            }
        }
        g_variant_unref(members);
        g_variant_unref(entry);
    }
    g_variant_unref(properties);
    g_variant_unref(logicalList);
    g_variant_unref(monitorList);

    // Two monitors of one make show the same name; their connectors tell them apart.
    std::map<std::string, int> uses;
    // Counting finishes before any name changes, so all bearers of a shared name get the suffix:
    // two called "Panel" become "Panel (DP-1)" and "Panel (DP-2)".
    for (const auto& d : displays) ++uses[d.info.name];
    for (auto& d : displays)
        if (uses[d.info.name] > 1) d.info.name += " (" + d.connector + ")";
    return displays;
}

}  // namespace tidewell::gnome
