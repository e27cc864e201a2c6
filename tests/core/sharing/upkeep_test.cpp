// Capture restarts, snapshots and the one-second poll.
#include <gtest/gtest.h>

#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

// A host with one paired phone and its session already open. No capture runs yet: a test that
// needs one has to deliver paused{false} first.
struct Session : Harness {
    Session() {
        stored = {phone};
        make();
        started();
        link = session(phone);
    }
    // Returns the states in the order they were sent, so back() is the newest. The vector is built
    // anew on each call; copy an element that has to outlive the statement.
    std::vector<Snapshot> snapshots() const {
        std::vector<Snapshot> found;
        for (const auto& s : link->sentOf<msg::snapshot>()) found.push_back(s.state);
        return found;
    }
    Endpoint phone = device("Phone", 50'001);
    std::shared_ptr<FakePeerLink> link;
};

TEST(Update, SendsASnapshotOnlyWhenItDiffers) {
    Session h;
    // Opening the session sends the first snapshot, which is the baseline for the counts below.
    ASSERT_EQ(h.snapshots().size(), 1u);
    h.sharing->update();
    h.sharing->update();
    EXPECT_EQ(h.snapshots().size(), 1u);
    // Changing the fake sends nothing by itself. update() reads the level, finds 79 instead of 80
    // and sends the second snapshot.
    h.desktop.battery = 79;
    h.sharing->update();
    EXPECT_EQ(h.snapshots().size(), 2u);
    EXPECT_EQ(h.snapshots().back().battery, 79);
}

TEST(Update, TheSnapshotDescribesTheHost) {
    // The three flags after the name are settings; the rest is what the snapshot must show for
    // them. The clipboard is shown only with control and clipboard both on: the first row fails on
    // control, the third on the clipboard. The app name is likewise left empty while control is
    // off.
    struct Case {
        const char* what;
        bool sharingAll;
        bool allowed;
        bool clipboard;
        std::vector<std::uint32_t> screens;
        std::string app;
        bool input;
        bool clipboardShown;
    };
    const Case cases[] = {
        {"one display, control off", false, false, true, {1}, "", false, false},
        {"all displays, control on", true, true, true, {1, 2}, "Files", true, true},
        {"control on, clipboard off", false, true, false, {1}, "Files", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session h;
        h.sharing->setSharingAll(c.sharingAll);
        h.sharing->setAllowed(c.allowed);
        h.sharing->setClipboard(c.clipboard);
        h.sharing->setFiles(true);
        // The setters may each cause a snapshot, so only the last one reflects all four settings.
        const Snapshot s = h.snapshots().back();
        std::vector<std::uint32_t> ids;
        for (const Screen& screen : s.screens) ids.push_back(screen.id);
        EXPECT_EQ(ids, c.screens);
        EXPECT_EQ(s.selected, 1u);
        EXPECT_EQ(s.app, c.app);
        EXPECT_EQ(s.input, c.input);
        EXPECT_EQ(s.clipboard, c.clipboardShown);
        EXPECT_TRUE(s.files);
        // This is true although the device never asked for the picture, so it does not mean that a
        // capture is running.
        EXPECT_TRUE(s.capture);
        EXPECT_FALSE(s.mic);
        EXPECT_EQ(s.battery, 80);
        EXPECT_EQ(s.intercom, TalkChannel{});
    }
}

TEST(Update, ASharedDisplayMissingFromTheListGivesNoScreen) {
    Session h;
    h.desktop.displays = {{2, "Side", 1920, 1080}, {1, "Built-in", 1440, 900}};
    h.loop.advance(1.0);
    // setDisplay() accepts 3 although the list holds only 2 and 1. The snapshot looks the number
    // up, finds no match and sends an empty list rather than some other display.
    h.sharing->setDisplay(3);  // chosen but gone before the next poll
    EXPECT_TRUE(h.snapshots().back().screens.empty());
}

TEST(Restart, WhilePausedStopsTheCaptureAndStartsNone) {
    Session h;
    h.link->deliver(msg::paused{false});
    ASSERT_EQ(h.captures.size(), 1u);
    h.link->deliver(msg::paused{true});
    // The capture was already stopped by the pause. Restarting must neither create a second one
    // nor stop the first again, so stops remains 1.
    h.sharing->restart();
    // Runs the start job still queued from the first unpausing, which must not start a capture
    // that has been stopped since.
    h.loop.drain();
    EXPECT_EQ(h.captures.size(), 1u);
    EXPECT_EQ(h.capture()->stops, 1);
    EXPECT_TRUE(h.capture()->starts.empty());  // stopped before its start job ran
}

TEST(Restart, WithoutScreenAccessTheDeviceIsTold) {
    Session h;
    h.desktop.screen = false;
    h.loop.advance(1.0);  // the poll notices and ends the session
    EXPECT_EQ(h.link->goodbye, text::sessionEnded);

    Session g;
    g.link->sent.clear();
    g.desktop.screen = false;
    // Called directly, so the lost access is noticed without moving the clock. The old session
    // ends, but the phone can still open a new one.
    g.sharing->refresh();
    auto next = g.session(g.phone);
    next->deliver(msg::paused{false});
    EXPECT_TRUE(g.captures.empty());
    // Unpausing without screen access creates no capture; the device gets the reason as a notice
    // instead of a picture that never comes.
    EXPECT_EQ(next->sentOf<msg::notice>().back().text, text::allowScreen);
}

TEST(Restart, CaptureOutputGoesToTheSessionAndFailuresOnlyOfTheCurrentCapture) {
    Session h;
    h.link->deliver(msg::paused{false});
    auto first = h.captures.back();
    // A new quality replaces the capture. The first one can still call back afterwards, and its
    // late failure must not be reported as a failure of the second.
    h.link->deliver(msg::quality{Quality::sharp});
    auto second = h.captures.back();
    first->failed("old failure");
    EXPECT_TRUE(h.link->sentOf<msg::captureError>().empty());
    second->frame({0x48, 1});
    second->audio({1, 2});
    EXPECT_EQ(h.link->frames(), 1u);
    EXPECT_EQ(h.link->sentOf<msg::audio>().size(), 1u);
    // A failure of the current capture is passed on to the device, and the capture is stopped and
    // dropped. The frameSeen below therefore finds nothing to acknowledge.
    second->failed("Display went away");
    EXPECT_EQ(h.link->sentOf<msg::captureError>(),
              (std::vector<msg::captureError>{{"Display went away"}}));
    EXPECT_EQ(second->stops, 1);
    h.link->deliver(msg::frameSeen{});
    EXPECT_EQ(second->acknowledged, 0);  // forgotten
}

TEST(Refresh, APingGapOfExactlyEighteenSecondsKeepsTheSession) {
    Session h;
    // The limit is exclusive: at 18 s of silence the session lives, and the poll at 19 s ends it.
    h.loop.advance(18.0);
    EXPECT_FALSE(h.link->closed);
    h.loop.advance(1.0);
    EXPECT_EQ(h.link->goodbye, text::sessionEnded);
    EXPECT_FALSE(h.sharing->active());
}

TEST(Refresh, PingsKeepTheSessionAlive) {
    Session h;
    // The gaps of 10 s add up to 50 s, far beyond 18 s, so the session survives only because each
    // ping restarts the count.
    for (int i = 0; i < 5; ++i) {
        h.loop.advance(10.0);
        h.link->deliver(msg::ping{static_cast<std::uint64_t>(i)});
    }
    EXPECT_FALSE(h.link->closed);
}

TEST(Refresh, PingsThatArrivedDuringAStallAreReadBeforeTheDeviceIsJudgedSilent) {
    struct Case {
        const char* name;
        std::vector<Message> waiting;  // what arrived while the host was held up
        bool survives;
    };
    const std::vector<Case> cases = {
        {"pings waiting", {msg::ping{1}, msg::ping{2}}, true},
        {"a ping behind other messages", {msg::frameSeen{}, msg::paused{true}, msg::ping{3}}, true},
        {"nothing but other messages", {msg::frameSeen{}}, false},
        {"nothing at all", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session h;
        // arrive() leaves a message waiting to be read, whereas deliver() hands it over at once.
        for (const auto& message : c.waiting) h.link->arrive(message);
        // The clock moves 30 s without any poll running, so by time alone the device is past the
        // 18 s limit.
        h.loop.stall(30.0);
        h.loop.advance(0.5);  // the polls that fell due meanwhile run now
        // The poll reads what is waiting before it decides. Only a ping counts as a sign of life:
        // the case with just a frameSeen is read as well and still ends.
        EXPECT_GE(h.link->readArrivals, 1);
        EXPECT_EQ(!h.link->closed, c.survives);
        EXPECT_EQ(h.sharing->active().has_value(), c.survives);
        if (c.survives) {
            EXPECT_FALSE(h.link->sentOf<msg::pong>().empty());
            // At most 0.5 + 17 = 17.5 s have passed since the stall ended, which is under 18 s if
            // the deadline runs from the reading of the ping.
            h.loop.advance(17.0);
            EXPECT_FALSE(h.link->closed) << "the ping that was read renewed the deadline";
        } else {
            EXPECT_EQ(h.link->goodbye, text::sessionEnded);
        }
    }
}

TEST(Refresh, ADeviceThatKeepsPingingIsNotAskedForWhatArrived) {
    Session h;
    for (int i = 0; i < 5; ++i) {
        h.loop.advance(5.0);
        h.link->deliver(msg::ping{static_cast<std::uint64_t>(i)});
    }
    // With gaps of 5 s the limit never comes near, so the polls have no need to read ahead.
    EXPECT_EQ(h.link->readArrivals, 0);
}

TEST(Refresh, TheInvitationCountsDownAndEndsAtZero) {
    struct Case {
        double readyAfter;  // when the listener became ready, after the last poll
        std::int64_t shownAt120;
        bool openAt120;
    };
    // Ready 0.4 s after a poll: at the poll 120 s later 0.4 s remain, shown as 1.
    // Ready exactly at a poll: at 120 s the expiry has come, shown as 0 and cancelled.
    for (const Case& c : {Case{0.4, 1, true}, Case{0.0, 0, false}}) {
        SCOPED_TRACE(c.readyAfter);
        Harness h;
        Sharing& sharing = h.make();
        sharing.start();
        h.loop.advance(c.readyAfter);
        // The 120 s run from here, not from start(). In the first case that is 0.4 s in, so the
        // invitation expires at 120.4 s.
        h.invitationListener()->becomeReady();
        EXPECT_EQ(sharing.seconds(), 120);
        h.loop.advance(60.0 - c.readyAfter);
        // Seconds are rounded up. At 60 s the first case has 60.4 s left, shown as 61; the second
        // has exactly 60.
        EXPECT_EQ(sharing.seconds(), 61 - (c.readyAfter > 0 ? 0 : 1));
        h.loop.advance(60.0);
        EXPECT_EQ(sharing.seconds(), c.shownAt120);
        EXPECT_EQ(sharing.invite().has_value(), c.openAt120);
        h.loop.advance(1.0);
        EXPECT_FALSE(sharing.invite());
        EXPECT_EQ(sharing.seconds(), 0);
        // The second case already ended at the previous poll, so this one must not cancel the
        // listener again.
        EXPECT_EQ(h.invitationListener()->cancels, 1);
    }
}

TEST(Refresh, TheSharedDisplayGoingAway) {
    struct Case {
        const char* what;
        bool sharingOn;
        std::vector<Screen> left;
        // The choice expected after the poll. It moves to a display that is left, here 2, and
        // stays at 1 when there is none.
        std::uint32_t display;
        bool stillSharing;
        std::string message;
    };
    const Case cases[] = {
        {"not sharing", false, {{2, "Side", 1920, 1080}}, 2, false, ""},
        {"not sharing, no screen left", false, {}, 1, false, ""},
        {"sharing", true, {{2, "Side", 1920, 1080}}, 2, false, std::string(text::displayGone)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.paired("Phone", 50'001);
        Sharing& sharing = h.make();
        if (c.sharingOn) h.started();
        h.desktop.displays = c.left;
        h.loop.advance(1.0);
        EXPECT_EQ(sharing.display(), c.display);
        EXPECT_EQ(sharing.screens(), c.left);
        // While sharing, the choice moves as well, but sharing stops with a message, so the other
        // display is not shown to the device unasked.
        EXPECT_EQ(sharing.sharing(), c.stillSharing);
        EXPECT_EQ(sharing.message(), c.message);
    }
}

TEST(Refresh, WithdrawnAccessibilityClearsControl) {
    Session h;
    h.sharing->setAllowed(true);
    h.desktop.trusted = false;
    h.loop.advance(1.0);
    EXPECT_FALSE(h.sharing->accessibility());
    // The poll withdraws the setting itself and releases the button, just as switching control off
    // by hand does.
    EXPECT_FALSE(h.sharing->allowed());
    EXPECT_EQ(h.input->pointers.back().action, PointerAction::up);
    EXPECT_FALSE(h.snapshots().back().input);
}

TEST(Refresh, ScreenAccessGrantedDuringASessionStartsThePicture) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    h.desktop.screen = false;
    h.make();
    h.started();
    auto link = h.session(phone);
    // The request cannot be met yet but is remembered: once access is there, the poll starts the
    // capture without another message from the device.
    link->deliver(msg::paused{false});
    EXPECT_TRUE(h.captures.empty());
    h.desktop.screen = true;
    h.loop.advance(1.0);
    ASSERT_EQ(h.captures.size(), 1u);
    EXPECT_TRUE(link->sentOf<msg::snapshot>().back().state.capture);
}

TEST(Refresh, AMicrophoneDeviceThatWentAwayIsReset) {
    Session h;
    h.sharing->setMicDevice(7);
    // Takes device 7 away while it is chosen. The next poll falls back to 0, meaning none, and
    // tells the device.
    h.desktop.loopbackDevices.clear();
    h.loop.advance(1.0);
    EXPECT_EQ(h.sharing->micDevice(), 0u);
    EXPECT_EQ(h.link->sentOf<msg::notice>().back().text, text::micStopped);
    EXPECT_FALSE(h.snapshots().back().mic);
}

TEST(Refresh, AnUnchangedDisplayListIsNotReported) {
    Harness h;
    Sharing& sharing = h.make();
    // Lets the work queued by make() finish before observing, so changes from the setup do not end
    // up in seen.
    h.loop.drain();
    std::vector<Fields> seen;
    auto subscription = sharing.observe([&](const Fields& changed) { seen.push_back(changed); });
    h.loop.advance(3.0);
    EXPECT_TRUE(seen.empty());
    // Removes the last display, not the selected one, so the list is the only thing that changes
    // and the single report names just that field.
    h.desktop.displays.pop_back();
    h.loop.advance(1.0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), fields({Field::screens}));
}

}  // namespace
}  // namespace tidewell::testing
