#pragma once
// Points and rectangles in the global desktop space: origin at the top-left of the root window,
// y growing downward, the same space the posted pointer events use.
#include <algorithm>

namespace tidewell {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool empty() const { return !(width > 0) || !(height > 0); }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    Point centre() const { return {x + width / 2, y + height / 2}; }
    // Half-open, like the platform's rectangles: the right and bottom edges are outside.
    bool contains(Point p) const {
        return !empty() && p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY();
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace tidewell
