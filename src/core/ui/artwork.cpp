#include "ui/artwork.h"

#include <algorithm>
#include <cmath>

namespace tidewell::ui {

namespace scenery {

double ridge(int band, double x) {
    const double i = band;
    return 110 + 29 * i + 30 * std::sin(x / 72 + 2.3 * i) + 12 * std::cos(x / 38 + i) +
           2 * std::cos(x / 18);
}

std::vector<Point> bandPath(int band) {
    std::vector<Point> points;
    points.reserve(203);
    points.push_back({0, height});
    for (int x = 0; x <= 400; x += 2) points.push_back({double(x), ridge(band, x)});
    points.push_back({width, height});
    return points;
}

}  // namespace scenery

namespace tour_scene {

double ease(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return 3 * u * u - 2 * u * u * u;
}

double loopTime(double elapsed, bool reduced) {
    if (reduced) return stillSeconds;
    return std::fmod(std::max(elapsed, 0.0), loopSeconds);
}

double scale(double viewWidth, double viewHeight) {
    return std::min({viewWidth / width, 1.72, viewHeight / height});
}

bool animates(bool reduced, bool windowActive) { return !reduced && windowActive; }

bool showsPhone(TourStep step) { return step != TourStep::host; }

Point displayOffset(TourStep step) { return showsPhone(step) ? Point{-18, -50} : Point{0, -9}; }

Point phoneOffset(double time) {
    return {103, 48 - 9 * ease((time - 0.55) / 1.45) * (1 - ease((time - 4.8) / 0.75))};
}

double phoneRotation(TourStep step) { return step == TourStep::welcome ? 8 : 3; }

}  // namespace tour_scene

}  // namespace tidewell::ui
