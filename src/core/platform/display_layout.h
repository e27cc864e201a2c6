#pragma once
// The displays (monitors) in the desktop's order, with their rectangles in desktop coordinates.
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace tidewell {

struct DisplayArea {
    std::uint32_t id = 0;
    Rect bounds;
    bool operator==(const DisplayArea&) const = default;
};

class DisplayLayout {
public:
    virtual ~DisplayLayout() = default;
    virtual std::vector<DisplayArea> displays() = 0;
    // The primary display, else the first; 0 when there is none.
    virtual std::uint32_t mainDisplay() = 0;
};

}  // namespace tidewell
