#pragma once
// Geometry and timing of the decorative artwork: the landscape's hill bands, the walkthrough
// illustration's clock, scale and phone motion. Drawing itself is the application's.
#include <array>
#include <vector>

#include "core/ui/tour.h"

namespace tidewell {

struct Colour {
    double red, green, blue;
};
inline constexpr Colour ember{0.94, 0.276, 0.105};
inline constexpr Colour ink{0.082, 0.104, 0.16};
inline constexpr Colour paper{0.968, 0.962, 0.946};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Landscape, in its 400 by 250 logical space.
namespace scenery {
inline constexpr double width = 400;
inline constexpr double height = 250;
inline constexpr int bands = 5;
inline constexpr std::array<Colour, bands> bandColours{
    Colour{1, 0.47, 0.22}, ember, Colour{0.66, 0.19, 0.19}, Colour{0.29, 0.16, 0.24}, ink};
inline constexpr Colour skyTop{1, 0.56, 0.23};
inline constexpr Colour skyBottom{1, 0.82, 0.55};
// The sun: origin and size of its ellipse, white at this opacity.
inline constexpr Point sunOrigin{249, 35};
inline constexpr double sunSize = 84;
inline constexpr double sunOpacity = 0.83;

// Height of hill band i at x.
double ridge(int band, double x);
// The closed outline of band i: (0, 250), the ridge every 2 units from 0 to 400, (400, 250).
std::vector<Point> bandPath(int band);
}  // namespace scenery

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    bool within(const Box& outer) const {
        return x >= outer.x && y >= outer.y && x + width <= outer.x + outer.width &&
               y + height <= outer.y + outer.height;
    }
};

// The small desktop drawn on a screen of the artwork (the display's, or mirrored on the phone's
// narrower one): every piece is sized from the screen so that it stays on it.
struct DesktopLayout {
    Box bar;                   // the menu bar along the top
    Box wifi, battery;         // its status symbols, at its right end
    Box folder;                // an icon on the desktop
    Box dock;                  // the dock, centred along the bottom
    std::array<Box, 3> apps;   // the dock's three icons
    Box pointer;
};
DesktopLayout desktopLayout(const Box& screen);

// The walkthrough illustration.
namespace tour_scene {
inline constexpr double width = 340;
inline constexpr double height = 296;
inline constexpr double loopSeconds = 5.6;
inline constexpr double stillSeconds = 3.9;
inline constexpr double frameInterval = 1.0 / 30.0;

// S(u) = 3u² − 2u³ with u clamped to [0, 1].
double ease(double u);
// Seconds within the loop for the time since the scene started.
double loopTime(double elapsed, bool reduced);
// Scale of the 340 by 296 artwork in a view of this size.
double scale(double viewWidth, double viewHeight);
// Whether the timeline redraws at all.
bool animates(bool reduced, bool windowActive);

bool showsPhone(TourStep step);
Point displayOffset(TourStep step);
// The phone's position in front of the display and its rotation in degrees.
Point phoneOffset(double time);
double phoneRotation(TourStep step);
}  // namespace tour_scene

}  // namespace tidewell
