/*
 * Checks how WheelAxis turns pixel amounts into whole wheel steps, with a fresh axis for each case
 * so that no remainder crosses over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/input/wheel.h"

namespace tidewell {
namespace {

TEST(WheelAxis, KeepsWhatIsLeftOfAStepUntilTheDirectionChanges) {
    struct Case {
        const char* name;
        std::vector<double> pixels;
        std::vector<int> steps;
    };
    // A step is 50 pixels. In the third row 70 gives 1 and leaves 20; -30 drops that 20, the next
    // -30 reaches -60 and gives -1, and -10 only brings the remainder to -20.
    const Case cases[] = {
        {"whole steps", {100, -150}, {2, -3}},
        {"small scrolls add up", {20, 20, 20, 20, 20}, {0, 0, 1, 0, 1}},
        {"turning back drops the remainder", {70, -30, -30, -10}, {1, 0, -1, 0}},
        {"down straight after up", {120, -60}, {2, -1}},
        {"up straight after down", {-120, 60}, {-2, 1}},
        {"a zero amount keeps the remainder", {30, 0, 20}, {0, 0, 1}},
        {"largest amount", {2000, -2000}, {40, -40}},
    };
    for (const auto& c : cases) {
        WheelAxis axis;
        std::vector<int> steps;
        for (double p : c.pixels) steps.push_back(axis.steps(p));
        EXPECT_EQ(steps, c.steps) << c.name;
    }
}

}  // namespace
}  // namespace tidewell
