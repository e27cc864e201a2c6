// The controller's desktop status, read from the seams that know each part of it.
#include "core/sharing/desktop_status.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/fake_accessibility.h"
#include "fakes/fake_applications.h"
#include "fakes/fake_audio_devices.h"
#include "fakes/fake_displays.h"
#include "fakes/fake_loop.h"
#include "fakes/fake_power_sources.h"

namespace tidewell::testing {
namespace {

// The status keeps references to the fakes, so a test can change a fake afterwards and the next
// call sees it. The order of the members matters: loop comes before applications, which is built
// with it, and status comes last because it refers to the others.
struct StatusSeams {
    FakeLoop loop;
    FakeDisplays displays;
    FakeAccessibilityPermission permission;
    FakeApplications applications{loop};
    FakePowerSources powerSources;
    FakeAudioDevices audioDevices;
    DesktopStatus status{{displays, permission, applications, powerSources, audioDevices}};
};

TEST(DesktopStatus, BatteryIsTheFirstSourceThatReportsACapacity) {
    StatusSeams seams;
    EXPECT_EQ(seams.status.batteryLevel(), std::nullopt);
    // The source without a capacity is skipped and the search stops at the next one, so 57 wins
    // and the higher 80 is not considered.
    seams.powerSources.list = {{std::nullopt}, {57}, {80}};
    EXPECT_EQ(seams.status.batteryLevel(), 57);
}

TEST(DesktopStatus, LoopbacksAreNullSinksAndBlackHoleDevices) {
    StatusSeams seams;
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
    // A null sink counts whatever its name. Otherwise the server name or the description must
    // begin with BlackHole, in that exact case: 4 fails on its lower case, 6 because the word
    // comes later, and 7 passes by its server name but is shown by its description.
    for (const auto& [id, name, description, nullSink] : sinks)
        seams.audioDevices.list.push_back({id, name, description, SinkKind::virtualDevice, nullSink});
    EXPECT_EQ(seams.status.loopbacks(),
              (std::map<std::uint32_t, std::string>{
                  {2, "BlackHole 2ch"}, {3, "BlackHole"}, {5, "Tidewell microphone"}, {7, "Virtual 64"}}));
    seams.audioDevices.list.clear();
    EXPECT_TRUE(seams.status.loopbacks().empty());
}

TEST(DesktopStatus, FrontmostAppAndPermissionsComeFromTheirSeams) {
    StatusSeams seams;
    EXPECT_EQ(seams.status.frontmostApp(), std::nullopt);
    seams.applications.front = RunningApp{"Files", 3};
    EXPECT_EQ(seams.status.frontmostApp(), "Files");
    EXPECT_TRUE(seams.status.accessibility());
    EXPECT_TRUE(seams.status.screenAccess());
    // Permissions are read anew at each call, so one withdrawn while running shows up at once.
    seams.permission.granted = false;
    seams.displays.access = false;
    EXPECT_FALSE(seams.status.accessibility());
    EXPECT_FALSE(seams.status.screenAccess());
}

TEST(DesktopStatus, DisplaysGiveScreensAndBoundsAndNothingWhenTheServerIsGone) {
    StatusSeams seams;
    // Right starts above the top edge of Left, hence the negative y, which bounds must keep. Its
    // scale of 2.0 changes nothing: both results give 1280 by 1024.
    seams.displays.displays = {{1, "Left", {0, 0, 1920, 1080}, 1.0}, {2, "Right", {1920, -120, 1280, 1024}, 2.0},
                               {3, "Off", {0, 0, 0, 0}, 1.0}};
    seams.displays.main = 2;
    // A display without area stays in the list of screens as 0 by 0, although bounds gives nothing
    // for it.
    EXPECT_EQ(seams.status.screens(),
              (std::vector<Screen>{{1, "Left", 1920, 1080}, {2, "Right", 1280, 1024}, {3, "Off", 0, 0}}));
    EXPECT_EQ(seams.status.mainDisplay(), 2u);
    const auto right = seams.status.bounds(2);
    ASSERT_TRUE(right.has_value());
    EXPECT_EQ(std::tuple(right->x, right->y, right->width, right->height), std::tuple(1920.0, -120.0, 1280.0, 1024.0));
    EXPECT_EQ(seams.status.bounds(3), std::nullopt);  // no area: nothing to point at
    EXPECT_EQ(seams.status.bounds(9), std::nullopt);
    // The failure must come out as empty results, neither thrown at the caller nor hidden behind
    // the values read before.
    seams.displays.failure = "The X server is gone.";
    EXPECT_TRUE(seams.status.screens().empty());
    EXPECT_EQ(seams.status.bounds(2), std::nullopt);
}

}  // namespace
}  // namespace tidewell::testing
