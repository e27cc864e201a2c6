/*
 * Places the picture in the viewer's area and maps points of that area back to fractions of the
 * picture.
 */
#include "device/viewer/picture_geometry.h"

#include <algorithm>
#include <cmath>

namespace tidewell::device {

Rect fitPicture(double pictureWidth, double pictureHeight, double areaWidth, double areaHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
    // The smaller ratio wins so that both sides fit: 1920 by 1080 in 960 by 600 gives 0.5, so the
    // picture is 960 by 540 at y = 30. In a height of 601 the offset of 30.5 is floored to 30.
    const double scale = std::min(areaWidth / pictureWidth, areaHeight / pictureHeight);
    const double width = std::round(pictureWidth * scale);
    const double height = std::round(pictureHeight * scale);
    return {std::floor((areaWidth - width) / 2), std::floor((areaHeight - height) / 2), width, height};
}

std::optional<Point> fractionIn(const Rect& picture, Point point) {
    if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
    const Point fraction{(point.x - picture.x) / picture.width, (point.y - picture.y) / picture.height};
    // The right and bottom edges are outside: in a picture 960 wide at x = 0, x = 960 gives 1 and
    // so no point. The clamped version returns 1 there.
    if (fraction.x < 0 || fraction.x >= 1 || fraction.y < 0 || fraction.y >= 1) return std::nullopt;
    return fraction;
}

Point clampedFractionIn(const Rect& picture, Point point) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    return {std::clamp((point.x - picture.x) / picture.width, 0.0, 1.0),
            std::clamp((point.y - picture.y) / picture.height, 0.0, 1.0)};
}

}  // namespace tidewell::device
