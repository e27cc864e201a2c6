#pragma once
// Points and rectangles in the global desktop space (origin at the top-left of the root
// window, y growing downward, the space posted pointer events use), in pixels.
#include <cstdint>

namespace tidewell {

struct Rect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Where and when (uptime seconds) synthetic input last moved the pointer, on which display.
struct PointerMove {
    Point point;
    double time = 0;
    std::uint32_t display = 0;
    bool operator==(const PointerMove&) const = default;
};

inline bool isEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }
// Half-open, like the platform's rectangles: the right and bottom edges are outside.
inline bool contains(const Rect& r, Point p) {
    return !isEmpty(r) && p.x >= static_cast<double>(r.x) && p.y >= static_cast<double>(r.y) &&
           p.x < static_cast<double>(r.x + r.width) && p.y < static_cast<double>(r.y + r.height);
}
inline Point centre(const Rect& r) {
    return {static_cast<double>(r.x) + static_cast<double>(r.width) / 2,
            static_cast<double>(r.y) + static_cast<double>(r.height) / 2};
}

}  // namespace tidewell
