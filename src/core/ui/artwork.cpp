/*
 * Computes the artwork's shapes and motion as pure functions of their arguments, with no state
 * kept between calls. Hill outlines come from summed waves, the small desktop is laid out from its
 * screen's box, and the walkthrough scene turns elapsed time into a position in a loop, from which
 * the phone's offset follows.
 */
#include "core/ui/artwork.h"

#include <algorithm>
#include <cmath>

namespace tidewell {

namespace scenery {

double ridge(int band, double x) {
    // Each band lies 29 units further down than the one before, and the phase shift by i keeps the
    // ridges from being copies. At x = 0, band 0 gives 110 + 12 + 2 = 124.
    const double i = band;
    return 110 + 29 * i + 30 * std::sin(x / 72 + 2.3 * i) + 12 * std::cos(x / 38 + i) +
           2 * std::cos(x / 18);
}

std::vector<Point> bandPath(int band) {
    std::vector<Point> points;
    // 201 ridge points, both ends included, plus the two bottom corners.
    points.reserve(203);
    points.push_back({0, height});
    for (int x = 0; x <= 400; x += 2) points.push_back({double(x), ridge(band, x)});
    points.push_back({width, height});
    return points;
}

}  // namespace scenery

DesktopLayout desktopLayout(const Box& screen) {
    // Sizes are those of the display's 280-point screen, shrunk on a narrower one.
    const double unit = std::min(1.0, screen.width / 150);
    DesktopLayout d;
    // The bar stops shrinking at 70 percent: a screen 60 wide has unit 0.4, yet its bar is 9.8
    // high rather than 5.6.
    const double barHeight = 14 * std::max(unit, 0.7);
    d.bar = {screen.x, screen.y, screen.width, barHeight};
    const double symbol = barHeight - 4;
    d.battery = {screen.x + screen.width - 6 - 2 * symbol, screen.y + 2, 2 * symbol, symbol};
    // Placed leftwards from the battery, so the battery's box must be set first.
    d.wifi = {d.battery.x - 4 - 1.4 * symbol, screen.y + 2, 1.4 * symbol, symbol};
    d.folder = {screen.x + 16 * unit, screen.y + barHeight + 12 * unit, 30 * unit, 24 * unit};
    const double margin = 6;
    const double dockWidth = std::min(108.0, screen.width - 2 * margin);
    const double dockHeight = std::min(24.0, dockWidth * 0.24);
    d.dock = {screen.x + (screen.width - dockWidth) / 2, screen.y + screen.height - margin - dockHeight, dockWidth,
              dockHeight};
    const double slot = dockWidth / 3;
    // The smaller of slot and dock height decides: a screen 150 wide has a 108 by 24 dock, slots
    // of 36 and icons of 18.
    const double icon = std::min(slot - 6, dockHeight - 6);
    for (std::size_t i = 0; i < d.apps.size(); ++i)
        d.apps[i] = {d.dock.x + slot * double(i) + (slot - icon) / 2, d.dock.y + (dockHeight - icon) / 2, icon, icon};
    const double pointerWidth = 16 * std::max(unit, 0.6);
    d.pointer = {screen.x + screen.width * 0.6, screen.y + screen.height * 0.42, pointerWidth, pointerWidth * 1.25};
    return d;
}

namespace tour_scene {

double ease(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return 3 * u * u - 2 * u * u * u;
}

double loopTime(double elapsed, bool reduced) {
    // At the still time the phone is fully raised, so reduced motion shows the scene's main pose.
    if (reduced) return stillSeconds;
    return std::fmod(std::max(elapsed, 0.0), loopSeconds);
}

double scale(double viewWidth, double viewHeight) {
    // The smallest factor wins so that the artwork fits both ways; a 680 by 592 view would allow 2
    // but gets 1.72.
    return std::min({viewWidth / width, 1.72, viewHeight / height});
}

bool animates(bool reduced, bool windowActive) { return !reduced && windowActive; }

bool showsPhone(TourStep step) { return step != TourStep::host; }

Point displayOffset(TourStep step) { return showsPhone(step) ? Point{-18, -50} : Point{0, -9}; }

Point phoneOffset(double time) {
    // Rises from y = 48 to 39 between 0.55 and 2.0 seconds and sinks back between 4.8 and 5.55. It
    // is at rest again before the loop ends at 5.6, so the wrap shows no jump.
    return {103, 48 - 9 * ease((time - 0.55) / 1.45) * (1 - ease((time - 4.8) / 0.75))};
}

double phoneRotation(TourStep step) { return step == TourStep::welcome ? 8 : 3; }

}  // namespace tour_scene

}  // namespace tidewell
