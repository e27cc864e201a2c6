#pragma once
// What mutter's display configuration says about the monitors: one display per logical
// monitor (mirrored monitors share one), named by its monitor, with an id taken from the
// connector so that it stays the same across reads and restarts.
#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/displays.h"

namespace tidewell::gnome {

struct MonitorDisplay {
    DisplayInfo info;
    std::string connector;  // the first monitor of the logical monitor, e.g. "Meta-0", "HDMI-1"
    bool primary = false;
    bool operator==(const MonitorDisplay&) const = default;
};

// The stable id of a connector: never 0, the same for the same name.
std::uint32_t displayIdOf(const std::string& connector);

// Reads a GetCurrentState reply `(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})`.
// Empty when the reply has another shape.
std::vector<MonitorDisplay> monitorDisplaysOf(GVariant* state);

}  // namespace tidewell::gnome
