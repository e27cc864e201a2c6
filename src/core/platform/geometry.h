#pragma once
// Points in the global desktop space (origin at the top-left of the root window, y growing
// downward, the space posted pointer events use) and what input asks of display rectangles.
#include "platform/picture.h"

namespace tidewell {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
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
