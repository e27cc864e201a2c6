/*
 * Checks what the audio panel shows for a given SharingState: the area of the intercom, its texts
 * and buttons, the choices for the virtual input and the wording of stop reasons. States are built
 * by hand, so no intercom runs and no audio device is opened. The talk's id decides first whether
 * there is a channel at all, and its direction matters only when there is one. A waiting or
 * running channel also locks the input picker.
 */
#include <gtest/gtest.h>

#include "states.h"
#include "core/intercom/intercom.h"
#include "core/ui/audio_panel.h"

namespace tidewell {
namespace {

// Starts from a sharing state and adds a channel with a fresh id, without which the direction
// would be ignored. Passing nullopt as active gives a channel whose device has no known name.
SharingState withChannel(std::optional<std::string> active, TalkDirection direction) {
    SharingState s = testing::states::sharing();
    s.active = std::move(active);
    s.talk = {Uuid::random(), direction};
    return s;
}

TEST(IntercomArea, ChosenByTheChannel) {
    SharingState stale;
    stale.talk.direction = TalkDirection::toMac;   // no id: nothing runs, whatever the direction
    struct Case {
        const char* name;
        SharingState state;
        IntercomArea area;
        bool pickerEnabled;
    } cases[] = {
        {"idle", SharingState{}, IntercomArea::idle, true},
        {"no id", stale, IntercomArea::idle, true},
        {"waiting", withChannel("Pad", TalkDirection::waiting), IntercomArea::waiting, false},
        {"from Mac", withChannel("Pad", TalkDirection::fromMac), IntercomArea::running, false},
        {"to Mac", withChannel("Pad", TalkDirection::toMac), IntercomArea::running, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(intercomArea(c.state), c.area);
        EXPECT_EQ(virtualInputEnabled(c.state), c.pickerEnabled);
    }
}

TEST(IntercomArea, TextsNameTheConnectedDeviceOrAPairedDevice) {
    // With no name to show, the text falls back to "paired device".
    EXPECT_EQ(intercomWaitingText(withChannel(std::nullopt, TalkDirection::waiting)),
              "paired device requested intercom. Remote control is paused. Choose one direction and "
              "verify on this computer. The request expires after two minutes.");
    // rfind with position 0 finds a match only at the very start, so this checks the beginning of
    // the text and leaves the rest open.
    EXPECT_EQ(intercomWaitingText(withChannel("Ana’s iPhone", TalkDirection::waiting)).rfind("Ana’s iPhone requested intercom.", 0), 0u);

    // The direction is seen from the computer: fromMac sends its microphone to the device, toMac
    // plays the device's sound here.
    const LiveLabel fromMac = intercomLiveLabel(withChannel("Pad", TalkDirection::fromMac));
    EXPECT_EQ(fromMac.text, "Computer microphone live to Pad");
    EXPECT_EQ(fromMac.icon, "mic-fill");
    const LiveLabel toMac = intercomLiveLabel(withChannel(std::nullopt, TalkDirection::toMac));
    EXPECT_EQ(toMac.text, "Listening to paired device");
    EXPECT_EQ(toMac.icon, "speaker-wave");
}

TEST(IntercomArea, DirectionButtonsWaitForAuthenticationAndIssueShowsWhenSet) {
    SharingState s = withChannel("Pad", TalkDirection::waiting);
    EXPECT_TRUE(directionButtonsEnabled(s));
    // The channel is still waiting; authorizing alone disables the buttons, so a direction cannot
    // be chosen twice meanwhile.
    s.authorizing = true;
    EXPECT_FALSE(directionButtonsEnabled(s));
    EXPECT_FALSE(showsIntercomIssue(s));
    s.issue = "Intercom timed out. Request it again in Voice.";
    EXPECT_TRUE(showsIntercomIssue(s));
}

TEST(VirtualInput, OffFirstThenDevicesByIdentifier) {
    // Listed with 42 first, so keeping the given order would fail. Sorting by name would fail too,
    // since "16ch" comes before "2ch" as text.
    const LoopbackDevices devices{{42, "BlackHole 16ch"}, {7, "BlackHole 2ch"}};
    const std::vector<InputChoice> expected{{"Off", 0}, {"BlackHole 2ch", 7}, {"BlackHole 16ch", 42}};
    EXPECT_EQ(virtualInputChoices(devices), expected);
    EXPECT_EQ(virtualInputChoices({}), (std::vector<InputChoice>{{"Off", 0}}));
}

TEST(VirtualInput, RefreshFallsBackToOffWhenTheChosenDeviceIsGone) {
    const LoopbackDevices after{{7, "BlackHole 2ch"}};
    // nullopt means keep the present choice, while 0 is the id of "Off" and means switch to it;
    // callers must not treat the two alike.
    EXPECT_EQ(micDeviceAfterRefresh(7, after), std::nullopt);
    EXPECT_EQ(micDeviceAfterRefresh(42, after), 0u);
    EXPECT_EQ(micDeviceAfterRefresh(7, {}), 0u);
}

}  // namespace
}  // namespace tidewell

namespace tidewell {
namespace {

// The intercom's stop reasons go to the device in its words; the panel shows them in the host's.
TEST(AudioPanel, StopReasonsAreShownInTheHostsWords) {
    // Four reasons are reworded for the host. The others, the empty one included, come back
    // unchanged.
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        {intercom_text::microphoneDenied, "Allow Microphone for Tidewell Host in Privacy & Security on this computer."},
        {intercom_text::noUsableOutput, "Choose speakers or headphones as this computer’s output and try again."},
        {intercom_text::outputChanged, "Computer audio output changed. Start intercom again."},
        {intercom_text::inputChanged, "Computer input changed. Start intercom again."},
        {intercom_text::timedOut, intercom_text::timedOut},
        {intercom_text::couldNotStart, intercom_text::couldNotStart},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shownIssue(c.sent), c.shown) << c.sent;
}

}  // namespace
}  // namespace tidewell
