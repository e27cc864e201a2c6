#pragma once
// Pixel scrolling turned into wheel steps. The part of a step that is left over is kept for the
// next scroll on the same axis, so slow scrolls add up instead of being lost; turning the other
// way drops it, so a change of direction is never swallowed by what the last scroll left.
#include <cmath>

namespace tidewell {

class WheelAxis {
public:
    // About what one wheel step scrolls in common toolkits (three lines of text).
    static constexpr double pixelsPerStep = 50;

    // Whole steps for `pixels` plus what was left over; the sign gives the direction.
    int steps(double pixels) {
        if ((pixels < 0 && remainder_ > 0) || (pixels > 0 && remainder_ < 0)) remainder_ = 0;
        remainder_ += pixels;
        const double whole = std::trunc(remainder_ / pixelsPerStep);
        remainder_ -= whole * pixelsPerStep;
        return static_cast<int>(whole);
    }

private:
    double remainder_ = 0;
};

}  // namespace tidewell
