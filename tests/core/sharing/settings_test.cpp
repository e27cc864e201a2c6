// Revoking devices and the side effects of the settings.
#include <gtest/gtest.h>

#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

// The endpoints are member initialisers, so they exist before the constructor body puts them into
// stored. The list is filled before make(), so Sharing starts out knowing both devices, and each
// has its own port so that a test can look up its listener.
struct TwoDevices : Harness {
    TwoDevices() {
        stored = {phone, tablet};
        make();
        started();
    }
    Endpoint phone = device("Phone", 50'001);
    Endpoint tablet = device("Tablet", 50'002);
};

TEST(Revoke, EndsTheSessionOnlyOfTheRevokedDevice) {
    // The session belongs to the phone in both runs. Revoking the phone has to close it; revoking
    // the tablet has to leave it open while still cancelling the tablet's listener.
    for (bool revokeSessionDevice : {true, false}) {
        SCOPED_TRACE(revokeSessionDevice);
        TwoDevices h;
        auto link = h.session(h.phone);
        const Endpoint revoked = revokeSessionDevice ? h.phone : h.tablet;
        h.sharing->revoke(revoked);
        EXPECT_EQ(h.stored.size(), 1u);
        EXPECT_EQ(h.sharing->peers(), h.stored);
        EXPECT_NE(h.stored.front().id, revoked.id);
        EXPECT_FALSE(h.sharing->listening(revoked.id));
        EXPECT_EQ(h.network.listenerOn(revoked.port)->cancels, 1);
        EXPECT_EQ(link->closed, revokeSessionDevice);
        if (revokeSessionDevice) {
            EXPECT_EQ(link->goodbye, text::sessionEnded);
        }
        EXPECT_EQ(h.sharing->active().has_value(), !revokeSessionDevice);
        EXPECT_TRUE(h.sharing->sharing());
    }
}

TEST(Revoke, AnUnknownDeviceWritesTheSameList) {
    TwoDevices h;
    // The list without the stranger equals the list before, yet it is still written once. Neither
    // paired device may lose its listener over it.
    h.sharing->revoke(h.device("Stranger", 50'009));
    EXPECT_EQ(h.writes, 1);
    EXPECT_EQ(h.stored, (std::vector<Endpoint>{h.phone, h.tablet}));
    EXPECT_TRUE(h.sharing->listening(h.phone.id));
    EXPECT_TRUE(h.sharing->listening(h.tablet.id));
}

TEST(Revoke, WithoutAWorkingStoreSharingStopsAndTheDeviceStays) {
    {
        TwoDevices h;
        auto link = h.session(h.phone);
        // Set only after the session is up, so the write that fails is the one made by revoke().
        h.writeFails = true;
        h.sharing->revoke(h.phone);
        EXPECT_FALSE(h.sharing->sharing());
        EXPECT_EQ(h.sharing->message(), text::revokeFailed);
        // The phone could not be taken off the stored list, so peers() goes on showing both
        // devices. What shuts the phone out here is that sharing stops as a whole and its session
        // ends.
        EXPECT_EQ(h.sharing->peers().size(), 2u);
        EXPECT_EQ(link->goodbye, text::sessionEnded);
    }
    {
        Harness h;
        h.readFails = true;
        Sharing& sharing = h.make();
        sharing.revoke(h.device("Phone", 50'001));
        EXPECT_EQ(h.writes, 0);  // nothing is written over a list never read
        EXPECT_EQ(sharing.message(), text::revokeFailed);
    }
}

TEST(Settings, DisplayChangesRestartTheCaptureOnlyWhenTheValueChanges) {
    TwoDevices h;
    auto link = h.session(h.phone);
    // Unpausing starts the capture. Without it there would be nothing for a change of display to
    // restart.
    link->deliver(msg::paused{false});
    const std::size_t captures = h.captures.size();
    const std::size_t snapshots = link->sentOf<msg::snapshot>().size();
    // Display 1 is already the selected one, so the running capture is left alone.
    h.sharing->setDisplay(1);
    EXPECT_EQ(h.captures.size(), captures);
    h.sharing->setDisplay(2);
    EXPECT_EQ(h.captures.size(), captures + 1);
    // The release carries the new display, 2. It is sent although no button was pressed in this
    // test, so it does not depend on a press having been seen.
    EXPECT_EQ(h.input->pointers.back(), (FakeInput::Pointer{PointerAction::up, 0, 0, 2}));
    EXPECT_EQ(link->sentOf<msg::snapshot>().size(), snapshots + 1);
    EXPECT_EQ(link->sentOf<msg::snapshot>().back().state.selected, 2u);
}

TEST(Settings, SwitchingControlOffReleasesTheButton) {
    TwoDevices h;
    auto link = h.session(h.phone);
    h.sharing->setAllowed(true);
    link->deliver(msg::pointer{PointerAction::down, 0.2, 0.2});
    // The button is still down at this point. Without the release it would stay held on the host,
    // since the device may no longer send the matching up.
    h.sharing->setAllowed(false);
    EXPECT_EQ(h.input->pointers.back(), (FakeInput::Pointer{PointerAction::up, 0, 0, 1}));
    EXPECT_FALSE(link->sentOf<msg::snapshot>().back().state.input);
}

TEST(Settings, MacAudioOffClearsSoundAndOnDoesNotSetIt) {
    TwoDevices h;
    auto link = h.session(h.phone);
    // The order matters: permission first, then a running picture, then the device's request for
    // sound. The ASSERT below ends the test if sound did not come on, as the rest would then prove
    // nothing.
    h.sharing->setAudioAllowed(true);
    link->deliver(msg::paused{false});
    link->deliver(msg::sound{true});
    ASSERT_TRUE(h.sharing->sound());
    const std::size_t captures = h.captures.size();
    h.sharing->setAudioAllowed(false);
    EXPECT_FALSE(h.sharing->sound());
    // The running capture was recording sound, so it is replaced by one new capture without it.
    EXPECT_EQ(h.captures.size(), captures + 1);
    // Permission alone does not bring the sound back; sound() stays false until it is asked for
    // again.
    h.sharing->setAudioAllowed(true);
    EXPECT_FALSE(h.sharing->sound());
    // A capture starts in a job on the loop. Until that has run, starts is empty and back() would
    // be invalid.
    h.loop.drain();
    EXPECT_FALSE(h.capture()->starts.back().sound);
    // The snapshot's audio field tells that sound is permitted, not that it is playing: it is true
    // here while sound() is false.
    EXPECT_TRUE(link->sentOf<msg::snapshot>().back().state.audio);
}

TEST(Settings, ChoosingAMicrophoneDeviceStopsTheIntercom) {
    TwoDevices h;
    h.session(h.phone);
    // A talk towards the host is placed straight into the fake, so setMicDevice() finds one under
    // way.
    h.intercom->current = {Uuid::random(), TalkDirection::toMac};
    h.sharing->setMicDevice(7);
    EXPECT_EQ(h.intercom->stops.back(), "");
    EXPECT_FALSE(h.intercom->current.id);
    // Both counts are taken after the first choice, so the differences below come from
    // setMicDevice(0) alone.
    const int resets = h.player->resets;
    const std::size_t stops = h.intercom->stops.size();
    h.sharing->setMicDevice(0);
    EXPECT_EQ(h.player->resets, resets + 1);
    EXPECT_EQ(h.intercom->stops.size(), stops);  // choosing none leaves the intercom alone
}

TEST(Settings, FilesOffDuringATransferTellsTheDevice) {
    TwoDevices h;
    auto link = h.session(h.phone);
    h.sharing->setFiles(true);
    const Uuid id = Uuid::random();
    link->deliver(msg::offer{id, "a", 10});
    h.sharing->setFiles(false);
    EXPECT_TRUE(*h.filesGone.back());
    // The whole list is compared: exactly one failure is sent, and it carries the id from the
    // offer so the device can match it to its transfer.
    EXPECT_EQ(link->sentOf<msg::transferFailed>(),
              (std::vector<msg::transferFailed>{{id, std::string(text::filesDisabled)}}));
}

TEST(ExtraDisplay, LaunchesTheVirtualDisplayAppOrOpensItsPage) {
    {
        // No application is registered in this harness, so the lookup finds nothing and the page
        // is opened instead.
        Harness h;
        Sharing& sharing = h.make();
        sharing.extraDisplay();
        EXPECT_EQ(h.urls.opened, std::vector<std::string>{"https://github.com/Stengo/DeskPad"});
    }
    // An empty optional stands for a launch that worked; a text is the reason it failed and is
    // shown as it is.
    for (const std::optional<std::string>& error : {std::optional<std::string>(), std::optional<std::string>("Failed to execute")}) {
        Harness h;
        h.applications.byId = {{"deskpad.desktop", "/apps/deskpad.desktop"}};
        Sharing& sharing = h.make();
        sharing.extraDisplay();
        ASSERT_EQ(h.applications.launched, std::vector<std::string>{"/apps/deskpad.desktop"});
        // Launching is asynchronous. The message stays empty until the completion is called, so
        // success is not claimed early.
        EXPECT_EQ(sharing.message(), "");
        h.applications.completions.front()(error);
        EXPECT_EQ(sharing.message(), error ? *error : std::string(text::extraDisplayStarted));
        EXPECT_TRUE(h.urls.opened.empty());
    }
}

TEST(ExtraDisplay, TheDesktopsOwnDisplayIsAddedOrRemovedInPlaceOfTheProgram) {
    Harness h;
    FakeVirtualDisplays own;
    h.desktop.own = &own;
    // The program is installed as well, so the empty launched list at the end shows that the
    // desktop's own display takes precedence.
    h.applications.byId = {{"deskpad.desktop", "/apps/deskpad.desktop"}};
    Sharing& sharing = h.make();

    // Refused: the reason is shown and nothing is there.
    sharing.extraDisplay();
    own.answer("The display couldn’t be added.");
    EXPECT_EQ(sharing.message(), "The display couldn’t be added.");
    EXPECT_FALSE(sharing.extraDisplayAdded());

    // A refusal leaves no state behind, so the next press asks again. adds counts requests, the
    // refused one included, hence 2.
    sharing.extraDisplay();
    EXPECT_EQ(own.adds, 2);
    EXPECT_FALSE(sharing.extraDisplayAdded());  // not before the desktop lists it
    own.answer();
    EXPECT_TRUE(sharing.extraDisplayAdded());
    EXPECT_EQ(sharing.message(), std::string(text::ownExtraDisplayAdded));

    // Pressed again: the display goes.
    sharing.extraDisplay();
    // The third press takes the removal path: adds stays at 2.
    EXPECT_EQ(own.removals, 1);
    EXPECT_EQ(own.adds, 2);
    EXPECT_FALSE(sharing.extraDisplayAdded());
    EXPECT_TRUE(h.applications.launched.empty());
    EXPECT_TRUE(h.urls.opened.empty());
}

TEST(ExtraDisplay, TheDesktopsOwnDisplayGoesWhenSharingStops) {
    for (const bool added : {true, false}) {
        SCOPED_TRACE(added);
        Harness h;
        FakeVirtualDisplays own;
        h.desktop.own = &own;
        h.make();
        h.sharing->extraDisplay();
        // In the second run the request is left unanswered, so sharing starts and stops with no
        // display confirmed.
        if (added) own.answer();
        h.started();
        h.sharing->extraDisplay();  // no adding or removing while sharing
        EXPECT_EQ(own.removals, 0);
        EXPECT_EQ(own.adds, 1);
        h.sharing->stop();
        // Stopping takes away a display that was really added. With the request still open there
        // is nothing to remove, so the count stays 0.
        EXPECT_EQ(own.removals, added ? 1 : 0);
        EXPECT_FALSE(h.sharing->extraDisplayAdded());
    }
}

TEST(ExtraDisplay, DoesNothingWhileSharing) {
    // This fixture is already sharing, so the press neither launches the installed program nor
    // opens the page.
    TwoDevices h;
    h.applications.byId = {{"deskpad.desktop", "/apps/deskpad.desktop"}};
    h.sharing->extraDisplay();
    EXPECT_TRUE(h.applications.launched.empty());
    EXPECT_TRUE(h.urls.opened.empty());
}

}  // namespace
}  // namespace tidewell::testing
