#pragma once
// The RandR 1.5 monitors of an X screen as displays: id = the monitor's name atom, name = the
// monitor's name, bounds in root-window pixels, main = the primary monitor, else the first.
// A server without monitors shows its whole screen as one display named "Screen".
#include <cstdint>
#include <optional>
#include <vector>

#include "core/platform/displays.h"

namespace tidewell::x11 {

class XConnection;

struct MonitorListing {
    std::vector<DisplayInfo> displays;
    std::uint32_t main = 0;
};

// Throws ScreenError when the connection is lost while asking.
MonitorListing readMonitors(XConnection& x);

// The root-window rectangle of display `id`, if it is connected.
std::optional<Rect> monitorBounds(XConnection& x, std::uint32_t id);

}  // namespace tidewell::x11
