#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

TEST(InputQueries, BatteryIsTheFirstSourceThatReportsACapacity) {
    FakeInputPlatform fake;
    auto input = fake.makeInput();
    EXPECT_EQ(input->batteryLevel(), std::nullopt);
    fake.powerSources.list = {{std::nullopt}, {57}, {80}};
    EXPECT_EQ(input->batteryLevel(), 57);
}

TEST(InputQueries, LoopbacksAreNullSinksAndBlackHoleDevices) {
    FakeInputPlatform fake;
    fake.audioDevices.list = {{1, "Built-in Audio", false},     {2, "BlackHole 2ch", false},
                              {3, "BlackHole", false},          {4, "blackhole 16ch", false},
                              {5, "Tidewell microphone", true}, {6, "My BlackHole", false}};
    EXPECT_EQ(fake.makeInput()->loopbacks(),
              (std::map<std::uint32_t, std::string>{{2, "BlackHole 2ch"}, {3, "BlackHole"}, {5, "Tidewell microphone"}}));
    fake.audioDevices.list.clear();
    EXPECT_TRUE(fake.makeInput()->loopbacks().empty());
}

TEST(InputQueries, FrontmostNameAndScreenIdFallBack) {
    FakeInputPlatform fake;
    auto input = fake.makeInput();
    EXPECT_EQ(input->frontmostName(), std::nullopt);
    fake.applications.front = RunningApp{"Files", 3};
    EXPECT_EQ(input->frontmostName(), "Files");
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
