/*
 * Checks what Input answers about the machine, with fakes in place of the real power, audio,
 * window and display sources. Each test changes a fake and asks again, often on the same Input, so
 * the answers must follow the source's current state. Missing data has to give an empty answer and
 * not an error.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

TEST(InputQueries, BatteryIsTheFirstSourceThatReportsACapacity) {
    FakeInputPlatform fake;
    auto input = fake.makeInput();
    EXPECT_EQ(input->batteryLevel(), std::nullopt);
    // The first source reports nothing and is passed over; 57 wins over 80 by position, not by
    // size.
    fake.powerSources.list = {{std::nullopt}, {57}, {80}};
    EXPECT_EQ(input->batteryLevel(), 57);
}

TEST(InputQueries, LoopbacksAreNullSinksAndBlackHoleDevices) {
    FakeInputPlatform fake;
    // id, server name, description, null sink
    const std::tuple<AudioDeviceId, std::string, std::string, bool> sinks[] = {
        {1, "alsa_output.analog-stereo", "Built-in Audio", false},
        {2, "BlackHole2ch_UID", "BlackHole 2ch", false},
        {3, "BlackHole", "", false},  // no description: the server's name is shown
        {4, "blackhole16ch", "blackhole 16ch", false},
        {5, "tidewell_mic", "Tidewell microphone", true},
        {6, "my_blackhole", "My BlackHole", false},
        {7, "BlackHole64ch", "Virtual 64", false},  // the server's name counts too
    };
    for (const auto& [id, name, description, nullSink] : sinks)
        fake.audioDevices.list.push_back({id, name, description, SinkKind::virtualDevice, nullSink});
    // "BlackHole" must begin the description or the server's name, in this exact case, which drops
    // 4 and 6; 5 counts as a null sink.
    EXPECT_EQ(fake.makeInput()->loopbacks(),
              (std::map<std::uint32_t, std::string>{
                  {2, "BlackHole 2ch"}, {3, "BlackHole"}, {5, "Tidewell microphone"}, {7, "Virtual 64"}}));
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
    // Display 1 was known above; a failing display source makes it empty too.
    EXPECT_TRUE(isEmpty(input->bounds(1)));
}

}  // namespace
}  // namespace tidewell::testing
