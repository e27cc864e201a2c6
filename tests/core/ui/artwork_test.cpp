/*
 * Checks the geometry and timing behind the drawn artwork: the small desktop's layout, the ridges
 * of the scenery and the motion of the tour's phone. The functions take plain numbers and give
 * back numbers or points, so no window or clock is needed. For the tour, elapsed time goes through
 * loopTime to a position in the loop, and phoneOffset turns that position into a place. The
 * expected values are fixed numbers, so a change to a constant of the artwork has to be made here
 * as well.
 */
#include <gtest/gtest.h>

#include "core/ui/artwork.h"

namespace tidewell {
namespace {

// The desktop on the display's screen and mirrored on the phone's: nothing leaves the screen,
// and the dock's icons stay in the dock.
TEST(DesktopArtwork, EveryPieceStaysOnItsScreen) {
    // The corners lie at positive, negative and zero coordinates, so a layout that forgot to add
    // the screen's own x and y would fall outside. The second box is centred on the origin: -35 +
    // 70 / 2 = 0.
    const struct {
        const char* name;
        Box screen;
    } screens[] = {{"display", {30, 40, 280, 174}}, {"phone", {-35, -73, 70, 146}}, {"dashboard phone", {0, 0, 59, 124}}};
    for (const auto& c : screens) {
        SCOPED_TRACE(c.name);
        const DesktopLayout d = desktopLayout(c.screen);
        for (const Box& piece : {d.bar, d.wifi, d.battery, d.folder, d.dock, d.pointer}) {
            EXPECT_TRUE(piece.within(c.screen)) << piece.x << "," << piece.y << " " << piece.width << "x" << piece.height;
            EXPECT_GT(piece.width, 0);
            EXPECT_GT(piece.height, 0);
        }
        // The icons are held to the dock, a stricter bound than the screen, which already contains
        // the dock.
        for (const Box& app : d.apps) EXPECT_TRUE(app.within(d.dock));
        EXPECT_TRUE(d.wifi.within(d.bar));
        EXPECT_TRUE(d.battery.within(d.bar));
        // Wi-Fi ends where the battery begins or before it, so the two may touch but not overlap.
        EXPECT_LE(d.wifi.x + d.wifi.width, d.battery.x);
    }
    // On the display the dock keeps its full size.
    EXPECT_EQ(desktopLayout({0, 0, 280, 174}).dock.width, 108);
}

TEST(Scenery, BandPathsAreClosedAlongTheBottomAndSampleTheRidgeEveryTwoUnits) {
    for (int band = 0; band < scenery::bands; ++band) {
        SCOPED_TRACE(band);
        const auto path = scenery::bandPath(band);
        ASSERT_EQ(path.size(), 203u);   // bottom-left, 201 ridge points, bottom-right
        EXPECT_EQ(path.front(), (Point{0, 250}));
        EXPECT_EQ(path.back(), (Point{400, 250}));
        EXPECT_EQ(path[1].x, 0);
        EXPECT_EQ(path[201].x, 400);
        // Index 0 is the corner, so the ridge point for x is at x / 2 + 1: x = 100 is at 51 and x
        // = 400 at 201.
        EXPECT_EQ(path[51].x, 100);
    }
}

TEST(Scenery, RidgeMatchesTheFormulaAtSampledPoints) {
    // Reference values computed independently (Python, double precision) from
    // y = 110 + 29i + 30 sin(x/72 + 2.3i) + 12 cos(x/38 + i) + 2 cos(x/18).
    struct Case {
        int band;
        double x;
        double y;
    } cases[] = {
        {0, 0, 124.0},
        {1, 0, 169.8547840357193},
        {4, 0, 226.84297397264407},
        {2, 144, 187.62220082816805},
        {3, 400, 198.61828472605657},
        {0, 200, 127.18593075343526},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " x " << c.x);
        EXPECT_NEAR(scenery::ridge(c.band, c.x), c.y, 1e-9);
        const auto path = scenery::bandPath(c.band);
        // Works only for even x from 0 to 400. An odd x would be rounded down to the point before
        // it, and the x comparison below would fail.
        const auto& point = path[static_cast<std::size_t>(c.x / 2) + 1];
        EXPECT_EQ(point.x, c.x);
        EXPECT_NEAR(point.y, c.y, 1e-9);
    }
}

TEST(TourScene, PhoneRisesNinePointsAndSettlesBack) {
    struct Case {
        double time;
        double y;
    } cases[] = {
        {0.0, 48},        // before the rise
        {0.55, 48},       // rise starts
        {1.275, 43.5},    // half way: S(0.5) = 0.5
        {2.0, 39},        // risen by 9
        {3.9, 39},        // held
        {4.8, 39},        // settling starts
        {5.175, 43.5},    // half way down
        {5.55, 48},       // back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const Point phone = tour_scene::phoneOffset(c.time);
        EXPECT_NEAR(phone.y, c.y, 1e-9);
        EXPECT_EQ(phone.x, 103);
    }
}

// Smoothstep is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Input outside 0 to 1 gives
// the nearer end's value.
TEST(TourScene, EaseIsClampedSmoothstep) {
    EXPECT_EQ(tour_scene::ease(-1), 0);
    EXPECT_EQ(tour_scene::ease(0), 0);
    EXPECT_NEAR(tour_scene::ease(0.25), 0.15625, 1e-12);
    EXPECT_NEAR(tour_scene::ease(0.5), 0.5, 1e-12);
    EXPECT_EQ(tour_scene::ease(1), 1);
    EXPECT_EQ(tour_scene::ease(3), 1);
}

// 5.6 + 2.0 = 7.6 wraps to 2.0, and a negative elapsed time gives the start of the loop. Under
// reduced motion the answer is 3.9 for every elapsed time tried, inside the stretch from 2.0 to
// 4.8 where the phone is held up.
TEST(TourScene, LoopTimeWrapsEveryFivePointSixSecondsAndStandsStillUnderReducedMotion) {
    EXPECT_EQ(tour_scene::loopTime(-2, false), 0);
    EXPECT_NEAR(tour_scene::loopTime(1.275, false), 1.275, 1e-12);
    EXPECT_NEAR(tour_scene::loopTime(5.6 + 2.0, false), 2.0, 1e-9);
    EXPECT_NEAR(tour_scene::loopTime(3 * 5.6 + 4.8, false), 4.8, 1e-9);
    for (double elapsed : {0.0, 1.0, 100.0}) EXPECT_EQ(tour_scene::loopTime(elapsed, true), 3.9);
    // The still frame shows the phone risen.
    EXPECT_NEAR(tour_scene::phoneOffset(tour_scene::loopTime(0, true)).y, 39, 1e-9);
}

TEST(TourScene, ScaleLayoutAndTimeline) {
    // The results fit the smaller of width / 340 and height / 296, with 1.72 as the cap. For 248
    // by 240 the ratios are 0.73 and 0.81, so width decides; for 680 by 296 they are 2 and 1, so
    // height does.
    EXPECT_NEAR(tour_scene::scale(248, 240), 248 / 340.0, 1e-12);   // width limits
    EXPECT_NEAR(tour_scene::scale(680, 296), 1.0, 1e-12);            // height limits
    EXPECT_NEAR(tour_scene::scale(170, 296), 0.5, 1e-12);
    EXPECT_EQ(tour_scene::scale(2000, 2000), 1.72);

    EXPECT_EQ(tour_scene::displayOffset(TourStep::host), (Point{0, -9}));
    EXPECT_EQ(tour_scene::displayOffset(TourStep::welcome), (Point{-18, -50}));
    EXPECT_EQ(tour_scene::displayOffset(TourStep::pairing), (Point{-18, -50}));
    EXPECT_FALSE(tour_scene::showsPhone(TourStep::host));
    // Welcome and pairing place the display alike and differ in the phone's tilt.
    EXPECT_EQ(tour_scene::phoneRotation(TourStep::welcome), 8);
    EXPECT_EQ(tour_scene::phoneRotation(TourStep::pairing), 3);

    // Of the pairs tried only false, true animates: a true first argument or a false second one is
    // enough to stop it.
    EXPECT_TRUE(tour_scene::animates(false, true));
    EXPECT_FALSE(tour_scene::animates(true, true));
    EXPECT_FALSE(tour_scene::animates(false, false));
}

}  // namespace
}  // namespace tidewell
