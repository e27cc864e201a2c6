// The changed area: never less than what was added, clipped, short, and not much more than
// what was added when changes lie apart.
#include "core/capture/changed_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tidewell {
namespace {

// One flag per pixel, a plain reference to hold the area against. It does its own clipping, and a
// pixel set twice still counts once, so overlapping rectangles are not counted double.
struct Bitmap {
    Bitmap(int w, int h) : width(w), height(h), bits(std::size_t(w * h)) {}
    void set(const Rect& r) {
        for (std::int64_t y = std::max<std::int64_t>(r.y, 0); y < std::min<std::int64_t>(r.y + r.height, height); ++y)
            for (std::int64_t x = std::max<std::int64_t>(r.x, 0); x < std::min<std::int64_t>(r.x + r.width, width); ++x)
                bits[std::size_t(y * width + x)] = true;
    }
    std::int64_t count() const { return std::count(bits.begin(), bits.end(), true); }
    int width, height;
    std::vector<bool> bits;
};

// Single pixels, each one step right of and below the one before: diagonal(16, 40, 30) ends at
// (600, 450), still inside 640 by 480.
std::vector<Rect> diagonal(int count, int stepX, int stepY) {
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) rects.push_back(Rect{i * stepX, i * stepY, 1, 1});
    return rects;
}

TEST(ChangedArea, CoversWhatWasAddedWithinTheBoundsInAFewRectangles) {
    struct Case {
        const char* what;
        std::vector<Rect> added;
        std::size_t rects;      // how many the area ends up with
        std::int64_t atMost;    // pixels it may cover
    };
    // For the overlapping pair the limit is the rectangle around both: 100 to 170 each way gives
    // 70 * 70 = 4900 pixels, though only 4100 were added. The neighbours share edges but no pixel
    // and must still join. The diagonal's limit is the whole area, so only the number of
    // rectangles and the coverage are tested there.
    const std::vector<Case> cases = {
        {"nothing", {}, 0, 0},
        {"empty and outside rectangles", {{10, 10, 0, 5}, {-20, 5, 10, 10}, {1000, 0, 5, 5}}, 0, 0},
        {"one, clipped at the corner", {{-5, -5, 10, 10}}, 1, 25},
        {"one inside another", {{100, 100, 50, 50}, {110, 110, 5, 5}}, 1, 2500},
        {"overlapping ones join", {{100, 100, 50, 50}, {120, 120, 50, 50}}, 1, 70 * 70},
        {"neighbours join", {{0, 0, 640, 1}, {0, 1, 640, 1}, {0, 2, 640, 1}}, 1, 640 * 3},
        {"far apart ones stay apart", {{0, 0, 10, 10}, {600, 400, 10, 10}}, 2, 200},
        {"more than a few far apart: the newest join the nearest", diagonal(16, 40, 30),
         ChangedArea::most, 640 * 480},
        {"a union that reaches a third joins it too", {{0, 0, 10, 10}, {200, 0, 10, 10}, {0, 0, 210, 10}}, 1, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangedArea area(640, 480);
        Bitmap added(640, 480), covered(640, 480);
        for (const Rect& r : c.added) {
            area.add(r);
            added.set(r);
        }
        EXPECT_EQ(area.rects().size(), c.rects);
        for (const Rect& r : area.rects()) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, 640);
            EXPECT_LE(r.y + r.height, 480);
            EXPECT_FALSE(isEmpty(r));
            covered.set(r);
        }
        // A pixel may be covered without having been added, but not the reverse. ASSERT leaves the
        // test at the first gap instead of reporting up to 307,200 pixels.
        for (std::size_t i = 0; i < added.bits.size(); ++i) ASSERT_TRUE(!added.bits[i] || covered.bits[i]) << "pixel " << i;
        EXPECT_LE(covered.count(), c.atMost);
        EXPECT_EQ(area.empty(), c.rects == 0);
    }
}

TEST(ChangedArea, AllCoversTheBoundsAndClearEmpties) {
    ChangedArea area(64, 48);
    area.add(Rect{3, 3, 4, 4});
    area.addAll();
    ASSERT_EQ(area.rects().size(), 1u);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(area.rects().front(), (Rect{0, 0, 64, 48}));
    // Already inside the full bounds, so it must not become a second rectangle.
    area.add(Rect{10, 10, 4, 4});
    EXPECT_EQ(area.rects().size(), 1u);
    area.clear();
    EXPECT_TRUE(area.empty());
}

}  // namespace
}  // namespace tidewell
