// How outputs become displays: ids from names, the bounds and scale, which one is main.
#include "linux/wlroots/displays/display_list.h"

#include <gtest/gtest.h>

namespace tidewell::wlroots {
namespace {

TEST(DisplayList, IdsComeFromNamesAloneAndTellOutputsApart) {
    EXPECT_EQ(displayId("HEADLESS-1"), displayId(std::string("HEADLESS-") + "1"));
    EXPECT_NE(displayId("HEADLESS-1"), displayId("HEADLESS-2"));
    EXPECT_NE(displayId("DP-1"), displayId("DP-2"));
    // Fixed across runs and builds: a device keeps the display it chose after the host restarts.
    EXPECT_EQ(displayId(""), 2166136261u);
    for (const char* name : {"", "HEADLESS-1", "eDP-1", "HDMI-A-1"}) EXPECT_NE(displayId(name), 0u) << name;
}

TEST(DisplayList, DisplaysKeepTheLayoutAndLeaveOutHalfDescribedOutputs) {
    const std::vector<OutputDescription> outputs = {
        {"HEADLESS-2", {640, 0, 480, 360}, 480, 360},
        {"", {0, 0, 100, 100}, 100, 100},         // no name yet
        {"HEADLESS-3", {0, 0, 0, 0}, 800, 600},   // no logical size yet
        {"DP-1", {1120, 0, 1280, 720}, 2560, 1440},  // scaled by 2
    };
    const std::vector<DisplayInfo> displays = displaysOf(outputs);
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0], (DisplayInfo{displayId("HEADLESS-2"), "HEADLESS-2", {640, 0, 480, 360}, 1.0}));
    EXPECT_EQ(displays[1], (DisplayInfo{displayId("DP-1"), "DP-1", {1120, 0, 1280, 720}, 2.0}));
}

TEST(DisplayList, MainIsTheOneAtTheOriginElseTheFirst) {
    auto at = [](const char* name, std::int64_t x, std::int64_t y) {
        return OutputDescription{name, {x, y, 100, 100}, 100, 100};
    };
    struct Case {
        std::vector<OutputDescription> outputs;
        std::uint32_t main;
    } cases[] = {
        {{at("B", 100, 0), at("A", 0, 0)}, displayId("A")},
        {{at("B", 100, 0), at("A", 200, 0)}, displayId("B")},
        {{at("B", 0, 100), at("A", 100, 0)}, displayId("B")},
        {{}, 0u},
    };
    for (const Case& c : cases) EXPECT_EQ(mainDisplayOf(displaysOf(c.outputs)), c.main) << c.outputs.size();
}

}  // namespace
}  // namespace tidewell::wlroots
