#pragma once
// Where the picture sits in the viewer's area (as large as fits, aspect ratio kept, centred) and
// where a point of the area falls on the shared display.
#include <optional>

namespace tidewell::device {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// The largest rectangle of the picture's aspect ratio inside an area of this size, centred,
// with whole-pixel edges. Empty when either size is empty.
Rect fitPicture(double pictureWidth, double pictureHeight, double areaWidth, double areaHeight);

// The point as fractions of the picture, from its top-left corner; none outside the picture.
std::optional<Point> fractionIn(const Rect& picture, Point point);

// The point as fractions of the picture, clamped into it (for drags that leave the picture).
Point clampedFractionIn(const Rect& picture, Point point);

}  // namespace tidewell::device
