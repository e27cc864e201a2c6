#pragma once
// The computer's displays and whether the screen may be read. Real: RandR 1.5 monitors of the
// X display (id = the monitor's name atom). Called from the main thread (the one-second poll)
// and from a capture queue; implementations are thread-safe.
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/geometry.h"
#include "core/protocol/records.h"

namespace tidewell {

struct DisplayInfo {
    std::uint32_t id = 0;
    std::string name;
    Rect bounds;         // in desktop points, root-window coordinates
    double scale = 1.0;  // pixels per point; 1 on X11
    bool operator==(const DisplayInfo&) const = default;
};

class Displays {
public:
    virtual ~Displays() = default;
    // The displays in the system's order; empty when none can be read.
    // Throws ScreenError (screen_stream.h) with a user-facing text when the display server
    // cannot be reached.
    virtual std::vector<DisplayInfo> list() = 0;
    // The main display: the primary monitor, else the first; 0 when there is none.
    virtual std::uint32_t mainDisplay() = 0;
    // The Screen Recording stand-in: the display server can be opened and its screen read.
    virtual bool screenAccess() = 0;
};

// The protocol's view of the displays: id, name and size in points (truncated), same order.
inline std::vector<Screen> screensOf(const std::vector<DisplayInfo>& displays) {
    std::vector<Screen> screens;
    screens.reserve(displays.size());
    for (const auto& d : displays) screens.push_back(Screen{d.id, d.name, d.bounds.width, d.bounds.height});
    return screens;
}

}  // namespace tidewell
