/*
 * Checks that screenId takes a given id as it is and otherwise uses the main display, and that
 * bounds is empty for an unknown display or a failed query.
 */
#include <gtest/gtest.h>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

TEST(InputQueries, ScreenIdAndBoundsFallBack) {
    FakeInputPlatform fake;
    auto input = fake.makeInput();
    fake.displays.main = 77;
    EXPECT_EQ(screenId(std::nullopt, fake.displays), 77u);
    EXPECT_EQ(screenId(5, fake.displays), 5u);
    EXPECT_EQ(input->bounds(1), (Rect{0, 0, 1920, 1080}));
    EXPECT_TRUE(isEmpty(input->bounds(2)));
    fake.displays.failure = "The X server is gone.";
    EXPECT_TRUE(isEmpty(input->bounds(1)));
}

}  // namespace
}  // namespace tidewell::testing
