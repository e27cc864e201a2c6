// The controller's life: construction, starting and stopping, admission of connections, the
// first message of each link, sessions and their end.
#include <gtest/gtest.h>

#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

// The store is read during construction, so readFails has to be set before make(), and the message
// is there before start() is called. start() then opens nothing and leaves that message standing.
TEST(SharingConstruction, AnUnreadableStoreSaysSoAndKeepsSharingOff) {
    Harness h;
    h.readFails = true;
    Sharing& sharing = h.make();
    EXPECT_EQ(sharing.message(), text::keychainLocked);
    EXPECT_FALSE(sharing.loaded());
    sharing.start();
    EXPECT_FALSE(sharing.sharing());
    EXPECT_TRUE(h.network.listeners.empty());
    EXPECT_EQ(sharing.message(), text::keychainLocked);
}

TEST(SharingConstruction, PollsAtOnceAndThenEverySecond) {
    Harness h;
    h.paired("Phone", 50'001);
    Sharing& sharing = h.make();
    EXPECT_TRUE(sharing.loaded());
    EXPECT_EQ(sharing.peers(), h.stored);
    EXPECT_EQ(sharing.route(), "mac.local");
    EXPECT_EQ(sharing.display(), 1u);
    EXPECT_EQ(sharing.screens(), h.desktop.displays);
    EXPECT_TRUE(sharing.awake());
    // Construction itself makes the first poll. The three seconds that follow add one each, giving
    // 1 + 3 = 4.
    EXPECT_EQ(h.desktop.polls, 1);
    h.loop.advance(3.0);
    EXPECT_EQ(h.desktop.polls, 4);
}

TEST(SharingConstruction, LocalTestModeUsesLoopbackAndNeverPolls) {
    Harness h;
    // The argument switches local test mode on. Awake is off from the outset here, which is why
    // sharing below holds no lock.
    Sharing& sharing = h.make(true);
    EXPECT_EQ(sharing.route(), "127.0.0.1");
    EXPECT_FALSE(sharing.awake());
    h.loop.advance(5.0);
    EXPECT_EQ(h.desktop.polls, 0);
    sharing.start();  // no screens are needed: loopback mode does not look at the desktop
    EXPECT_TRUE(sharing.sharing());
    EXPECT_TRUE(h.network.listeners.front()->parameters.loopbackOnly);
    EXPECT_FALSE(sharing.keepingAwake());
}

TEST(SharingStart, RefusalsLeaveSharingOff) {
    struct Case {
        const char* what;
        bool noScreens;
        bool identityFails;
        bool otherPin;
        std::string message;
    };
    // A missing screen refuses silently, with an empty message, while each identity problem has
    // its own text.
    const Case cases[] = {
        {"no screen", true, false, false, ""},
        {"identity unavailable", false, true, false, std::string(text::identityUnavailable)},
        {"identity changed", false, false, true, std::string(text::identityChanged)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        // The faults are put in place before make(), since the displays and the stored devices are
        // already read during construction.
        if (c.noScreens) h.desktop.displays.clear();
        h.identityFails = c.identityFails;
        h.paired("Phone", 50'001);
        // The stored device remembers the pin of the identity it was paired with. 32 bytes of 0x22
        // do not match the harness identity, so start() must refuse rather than listen with an
        // identity the device would not recognise.
        if (c.otherPin) h.stored.front().pin = Bytes(32, 0x22);
        Sharing& sharing = h.make();
        sharing.start();
        EXPECT_FALSE(sharing.sharing());
        EXPECT_TRUE(h.network.listeners.empty());
        EXPECT_EQ(sharing.message(), c.message);
        // A refused start must not leave the machine kept awake, so no lock may remain.
        EXPECT_EQ(h.inhibitor.holding(), 0);
    }
}

TEST(SharingStart, RetriesTheIdentityAndThenKeepsIt) {
    Harness h;
    h.identityFails = true;
    Sharing& sharing = h.make();
    sharing.start();
    EXPECT_EQ(sharing.message(), text::identityUnavailable);
    h.identityFails = false;
    // The failed load is not remembered, so a second start() asks again and also clears the old
    // message.
    sharing.start();
    EXPECT_TRUE(sharing.sharing());
    EXPECT_EQ(sharing.message(), "");
    sharing.stop();
    sharing.start();
    // The first start() loads and fails, the second loads and succeeds, and the one after stop()
    // reuses that identity: two loads for three starts.
    EXPECT_EQ(h.identityLoads, 2);
}

TEST(SharingStart, OpensOneListenerPerDeviceOrAnInvitation) {
    {
        Harness h;
        h.paired("Phone", 50'001);
    h.paired("Tablet", 50'002);
        Sharing& sharing = h.started();
        ASSERT_EQ(h.network.listeners.size(), 2u);
        EXPECT_EQ(h.network.listeners[0]->parameters.port, 50'001);
        EXPECT_EQ(h.network.listeners[1]->parameters.port, 50'002);
        EXPECT_EQ(h.network.listeners[0]->parameters.identity, h.keys.tls);
        // With a device already paired, starting does not open an invitation by itself; that takes
        // newInvite().
        EXPECT_FALSE(sharing.invite());
        EXPECT_TRUE(sharing.keepingAwake());
        EXPECT_EQ(h.inhibitor.reasons, std::vector<std::string>{"Tidewell sharing"});
        sharing.start();  // already on: nothing more
        EXPECT_EQ(h.network.listeners.size(), 2u);
    }
    {
        Harness h;
        // With no device stored, the single listener is the one for the invitation that start()
        // opens on its own.
        Sharing& sharing = h.started();
        ASSERT_EQ(h.network.listeners.size(), 1u);
        ASSERT_TRUE(sharing.invite());
        EXPECT_EQ(sharing.invite()->port, 49'152);
        EXPECT_EQ(sharing.seconds(), 120);
    }
}

TEST(SharingStop, ReleasesEverythingOnceAndNothingWhenOff) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    auto session = h.session(phone);
    // This link has connected but not said hello, so it is still pending when sharing stops. It is
    // closed without a goodbye, unlike the session.
    auto waiting = h.connect(50'001);
    sharing.stop();
    EXPECT_FALSE(sharing.sharing());
    EXPECT_EQ(session->goodbye, text::sessionEnded);
    EXPECT_EQ(waiting->closedWith, text::disconnected);
    EXPECT_EQ(h.network.listeners.front()->cancels, 1);
    EXPECT_EQ(h.inhibitor.holding(), 0);
    EXPECT_FALSE(sharing.active());
    EXPECT_EQ(sharing.pendingCount(), 0u);

    // A second stop() must find nothing left to release: the listener is not cancelled again and
    // the session does not end twice, so both counts stay at 1.
    sharing.stop();
    EXPECT_EQ(h.network.listeners.front()->cancels, 1);
    EXPECT_EQ(session->endings, 1);
    // A late connection on the old listener is refused.
    auto late = h.network.listeners.front()->connect();
    EXPECT_EQ(late->cancels, 1);
}

TEST(SharingAdmission, TheNinthPendingConnectionIsCancelled) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    auto listener = h.network.listeners.front();
    // Each link has its own address, so the limit of two per address plays no part. No address
    // holds two places either, which means there is no link to evict for the ninth.
    for (int i = 0; i < 8; ++i) listener->connect("10.0.1." + std::to_string(i));
    EXPECT_EQ(sharing.pendingCount(), 8u);
    const std::size_t linksBefore = h.links.size();
    auto ninth = listener->connect("10.0.1.8");
    EXPECT_EQ(ninth->cancels, 1);
    // The refusal comes before a link is built around the connection, so the number of links does
    // not grow.
    EXPECT_EQ(h.links.size(), linksBefore);
    // Once one of them is identified there is room again.
    h.links.front()->deliver(msg::hello{2});
    // The hello turned one pending link into the session, leaving 8 - 1 = 7 places taken, so the
    // newcomer gets the eighth.
    EXPECT_EQ(listener->connect("10.0.1.9")->cancels, 0);
    EXPECT_EQ(h.links.size(), linksBefore + 1);
}

TEST(SharingAdmission, ALinkThatSaysNothingIsDroppedAfterSixteenSeconds) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    auto silent = h.connect(50'001);
    // An identified link no longer counts as pending, so the time limit that closes the silent one
    // must not touch it.
    auto talking = h.session(phone);
    EXPECT_EQ(silent->starts, 1);
    // 15.9 seconds is just short of the limit, and the further 0.1 reaches 16.0 exactly.
    h.loop.advance(15.9);
    EXPECT_FALSE(silent->closed);
    h.loop.advance(0.1);
    EXPECT_EQ(silent->closedWith, text::disconnected);
    EXPECT_FALSE(talking->closed);
    EXPECT_EQ(sharing.pendingCount(), 0u);
}

TEST(SharingAdmission, WrongFirstMessagesAreDropped) {
    struct Case {
        const char* what;
        bool onInvitation;
        bool revokeFirst;
        std::optional<Message> first;  // none: a frame packet
    };
    // Only version 2 is accepted, so both its neighbours are tried. The kind of listener matters
    // as well: hello belongs on a device's listener and pair on the invitation, and each is wrong
    // on the other.
    const Case cases[] = {
        {"hello version 1", false, false, msg::hello{1}},
        {"hello version 3", false, false, msg::hello{3}},
        {"hello on the invitation", true, false, msg::hello{2}},
        {"pair on a device listener", false, false, msg::pair{"Phone", "123456"}},
        {"ping before hello", false, false, msg::ping{1}},
        {"a frame packet", false, false, std::nullopt},
        {"hello of a device revoked meanwhile", false, true, msg::hello{2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Endpoint phone = h.paired("Phone", 50'001);
        Sharing& sharing = h.started();
        // The stored device keeps start() from opening an invitation, so one is added here. Its
        // listener has to be ready before a link can be made on it; port 0 in the connect call
        // below picks the invitation.
        sharing.newInvite();
        h.invitationListener()->becomeReady();
        auto link = h.connect(c.onInvitation ? 0 : 50'001);
        ASSERT_TRUE(link);
        // The link was made while the device was still stored. That earlier admission must not be
        // enough to start a session once the device is gone.
        if (c.revokeFirst) {
            // The stored list loses the device but its listener stays for this case.
            h.sharing->revoke(phone);
        }
        if (c.first) {
            link->deliver(*c.first);
        } else {
            link->deliverFrame();
        }
        EXPECT_EQ(link->closedWith, text::disconnected);
        EXPECT_FALSE(sharing.active());
        EXPECT_FALSE(sharing.request());
        // The link is dropped without a word: no notice, no snapshot and no reason goes out.
        EXPECT_TRUE(link->sent.empty());
    }
}

TEST(SharingSession, HelloStartsTheSessionAndSendsTheFirstSnapshot) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    auto link = h.session(phone);
    ASSERT_EQ(sharing.active(), phone);
    ASSERT_EQ(link->sentOf<msg::snapshot>().size(), 1u);
    EXPECT_TRUE(sharing.paused());  // a session starts paused: no capture yet
    // Capturing waits until the device sends paused{false}, so an unused session costs no capture.
    EXPECT_TRUE(h.captures.empty());
}

TEST(SharingSession, TheSameDeviceReconnectingReplacesItsSession) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    auto old = h.session(phone);
    // The second hello arrives while the first session is still active. For the same device the
    // newcomer wins: the old link gets its goodbye and the new one takes over, with a snapshot of
    // its own.
    auto fresh = h.session(phone);
    EXPECT_EQ(old->goodbye, text::sessionEnded);
    EXPECT_FALSE(fresh->closed);
    EXPECT_EQ(sharing.active(), phone);
    EXPECT_EQ(fresh->sentOf<msg::snapshot>().size(), 1u);
    // The pong shows that ending the old link did not tear down the new session along with it.
    fresh->deliver(msg::ping{9});
    EXPECT_EQ(fresh->sentOf<msg::pong>().size(), 1u);
}

TEST(SharingSession, ASecondDeviceIsToldAndDroppedHalfASecondLater) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    const Endpoint tablet = h.paired("Tablet", 50'002);
    Sharing& sharing = h.started();
    auto first = h.session(phone);
    // Unlike a reconnecting device, a different one never takes over a running session. It gets a
    // notice and stays open for 0.4 + 0.1 = 0.5 seconds before it is closed.
    auto second = h.session(tablet);
    ASSERT_EQ(second->sentOf<msg::notice>().size(), 1u);
    EXPECT_EQ(second->sentOf<msg::notice>().front().text, text::anotherDevice);
    h.loop.advance(0.4);
    EXPECT_FALSE(second->closed);
    h.loop.advance(0.1);
    EXPECT_EQ(second->closedWith, text::disconnected);
    EXPECT_FALSE(first->closed);
    EXPECT_EQ(sharing.active(), phone);
}

TEST(SharingSession, EveryEndResetsTheSessionState) {
    struct Case {
        const char* what;
        std::function<void(Harness&, FakePeerLink&)> end;
        // Only an end that comes from this side sends goodbye. A device that vanished or sent a
        // frame packet, which it must not do, is dropped without one.
        bool told;  // the device receives goodbye
    };
    const Case cases[] = {
        {"a frame packet from the device", [](Harness&, FakePeerLink& l) { l.deliverFrame(); }, false},
        {"the device goes away", [](Harness&, FakePeerLink& l) { l.vanish(); }, false},
        {"Disconnect", [](Harness& h, FakePeerLink&) { h.sharing->endSession(); }, true},
        {"stop", [](Harness& h, FakePeerLink&) { h.sharing->stop(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Endpoint phone = h.paired("Phone", 50'001);
        Sharing& sharing = h.started();
        sharing.setAudioAllowed(true);
        auto link = h.session(phone);
        // These messages move each piece of session state away from its starting value, so the
        // checks after the end can tell a reset from a value that was never changed.
        link->deliver(msg::paused{false});
        link->deliver(msg::sound{true});
        link->deliver(msg::jpegFallback{});
        link->deliver(msg::follow{true});
        link->deliver(msg::quality{Quality::sharp});
        ASSERT_FALSE(sharing.paused());
        // The capture exists only since the session was unpaused, and it is fetched before the end
        // so that its stops can be counted afterwards.
        auto* capture = h.capture();
        c.end(h, *link);
        EXPECT_TRUE(link->closed);
        EXPECT_EQ(link->goodbye.has_value(), c.told);
        EXPECT_FALSE(sharing.active());
        EXPECT_TRUE(sharing.paused());
        EXPECT_FALSE(sharing.sound());
        // The fallback to JPEG lasts for one session; the next device is offered video again.
        EXPECT_TRUE(sharing.useVideo());
        EXPECT_FALSE(sharing.follow());
        EXPECT_EQ(sharing.quality(), Quality::sharp);  // kept for the next session
        // At least one stop is asked for, not exactly one, since stopping a capture or resetting
        // the player twice does no harm here.
        EXPECT_GE(capture->stops, 1);
        EXPECT_GE(h.player->resets, 1);
        EXPECT_EQ(h.intercom->stops.back(), "");
        // The last pointer event has to be a release. Otherwise a button the device held down when
        // it went away would stay pressed on the desktop.
        EXPECT_EQ(h.input->pointers.back().action, PointerAction::up);
    }
}

TEST(SharingSession, TheNextSessionStartsWithAFullSnapshot) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    h.started();
    // The first session already received the current state. If what was sent were remembered
    // across sessions, the next link would count as up to date and get no snapshot.
    h.session(phone)->vanish();
    auto next = h.session(phone);
    EXPECT_EQ(next->sentOf<msg::snapshot>().size(), 1u);
}

TEST(SharingListeners, AFailingListenerIsForgottenAndTheOthersGoOn) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    const Endpoint tablet = h.paired("Tablet", 50'002);
    Sharing& sharing = h.make();
    sharing.start();
    // The failure arrives after start() has returned. The message joins the device's name and the
    // system's text, and only that device stops being listened for.
    h.network.listenerOn(50'001)->fail("Address already in use");
    EXPECT_EQ(sharing.message(), "Couldn’t listen for Phone. Address already in use");
    EXPECT_FALSE(sharing.listening(phone.id));
    EXPECT_TRUE(sharing.listening(tablet.id));
    EXPECT_TRUE(h.session(tablet));
    EXPECT_EQ(sharing.active(), tablet);
}

TEST(SharingListeners, AListenerThatCannotBeCreatedSetsTheSystemText) {
    Harness h;
    h.paired("Phone", 50'001);
    h.network.failCreate = "The identity was refused";
    Sharing& sharing = h.make();
    sharing.start();
    // Here the listener cannot even be created. Sharing still counts as on, and the message is the
    // system's text alone, without the name of the device.
    EXPECT_TRUE(sharing.sharing());
    EXPECT_EQ(sharing.message(), "The identity was refused");
}

TEST(SharingChanges, ChangesOfOneTurnArriveTogetherOnce) {
    Harness h;
    Sharing& sharing = h.make();
    // Construction may have posted changes of its own; draining first keeps them out of what the
    // observer sees.
    h.loop.drain();
    std::vector<Fields> seen;
    auto subscription = sharing.observe([&](const Fields& changed) { seen.push_back(changed); });
    sharing.setAllowed(true);
    sharing.setClipboard(true);
    // Switching the clipboard on and off again in one turn still yields a single entry for it,
    // merged with the change of allowed into one call.
    sharing.setClipboard(false);
    sharing.setAllowed(true);  // no change
    EXPECT_TRUE(seen.empty());  // not before the turn ends
    h.loop.drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), fields({Field::allowed, Field::clipboard}));
    sharing.setAllowed(true);
    h.loop.drain();
    EXPECT_EQ(seen.size(), 1u);  // nothing changed: nobody is told

    // Resetting the subscription ends it at once, so the change that follows reaches nobody.
    subscription.reset();
    sharing.setFiles(true);
    h.loop.drain();
    EXPECT_EQ(seen.size(), 1u);
}

TEST(SharingChanges, AnObserverOutlivedByTheControllerIsHarmless) {
    // Declared outside the block so that it outlives the harness and the controller in it.
    Sharing::Subscription subscription;
    int calls = 0;
    {
        Harness h;
        Sharing& sharing = h.make();
        subscription = sharing.observe([&](const Fields&) { ++calls; });
        // This posts a notification to the loop. The controller is destroyed before the loop runs
        // it, so the posted call must check that the controller still exists.
        sharing.setAllowed(true);
        h.sharing.reset();
        h.loop.drain();  // the posted notification finds the controller gone
    }
    // Unsubscribing now must not reach into the destroyed controller.
    subscription.reset();
    EXPECT_EQ(calls, 0);
}

// The lock needs both conditions at once, sharing on and awake on. Losing either releases it, and
// switching awake on while sharing is off takes none.
TEST(SharingActivity, KeepsAwakeOnlyWhileSharingWithAwakeOn) {
    Harness h;
    h.paired("Phone", 50'001);
    Sharing& sharing = h.make();
    EXPECT_EQ(h.inhibitor.holding(), 0);
    sharing.start();
    EXPECT_EQ(h.inhibitor.holding(), 1);
    sharing.setAwake(false);
    EXPECT_EQ(h.inhibitor.holding(), 0);
    sharing.setAwake(true);
    EXPECT_EQ(h.inhibitor.holding(), 1);
    sharing.stop();
    EXPECT_EQ(h.inhibitor.holding(), 0);
    sharing.setAwake(true);
    EXPECT_EQ(h.inhibitor.holding(), 0);
}

TEST(SharingActivity, ARefusedLockIsNotTakenForHeldAndIsReportedOnce) {
    // In the unpaired round, opening the invitation must not wipe out the message about the
    // refused lock.
    for (const bool paired : {false, true}) {  // without a paired device the invitation opens too
        SCOPED_TRACE(paired);
        Harness h;
        if (paired) h.paired("Phone", 50'001);
        h.inhibitor.refuse = true;
        Sharing& sharing = h.make();
        sharing.start();
        EXPECT_TRUE(sharing.sharing()) << "keeping awake is never a reason not to share";
        EXPECT_FALSE(sharing.keepingAwake());
        EXPECT_EQ(sharing.message(), text::keepAwakeRefused);

        sharing.stop();
        sharing.setRoute("127.0.0.1");  // anything that clears the message
        sharing.newInvite();
        EXPECT_NE(sharing.message(), text::keepAwakeRefused);
        sharing.start();
        sharing.setAwake(false);
        sharing.setAwake(true);
        // The fake notes refused requests as well: the first start(), the second start() and
        // setAwake(true) make three. setAwake(false) asks for nothing.
        EXPECT_EQ(h.inhibitor.reasons.size(), 3u) << "asked again each time";
        EXPECT_NE(sharing.message(), text::keepAwakeRefused) << "but said only once";

        // The earlier refusals must not stop later requests: once the lock is granted, switching
        // awake off and on is enough to hold it.
        h.inhibitor.refuse = false;
        sharing.setAwake(false);
        sharing.setAwake(true);
        EXPECT_TRUE(sharing.keepingAwake());
    }
}

TEST(SharingFailures, AFailureWhileHandlingAMessageEndsOnlyThatLink) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    sharing.setAllowed(true);
    auto link = h.session(phone);
    h.input->keyFails = true;
    // The input fails in the middle of handling this key. The failure must stay within the link:
    // its session ends, while sharing and the listener go on.
    link->deliver(msg::key{1, 0});
    EXPECT_EQ(link->closedWith, text::disconnected);
    EXPECT_FALSE(sharing.active());
    EXPECT_TRUE(sharing.sharing());
    EXPECT_TRUE(h.session(phone));  // the device can come back
    EXPECT_EQ(sharing.active(), phone);
}

TEST(SharingFailures, AFailingPollIsRetriedAtTheNextSecond) {
    Harness h;
    Sharing& sharing = h.make();
    // The polls at one and two seconds fail. The timer has to survive them, because the removed
    // display is only noticed by the poll at three seconds.
    h.desktop.fails = true;
    h.loop.advance(2.0);
    h.desktop.fails = false;
    h.desktop.displays.pop_back();
    h.loop.advance(1.0);
    EXPECT_EQ(sharing.screens().size(), 1u);
}

TEST(SharingLifetime, CallbacksOutlivingTheControllerDoNothing) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    h.started();
    auto pending = h.connect(50'001);
    auto listener = h.network.listenerOn(50'001);
    // The test still holds the listener and the pending link, so both can call back after the
    // controller is gone. Each callback must notice that and refuse or drop what it was given.
    h.sharing.reset();
    listener->becomeReady();
    auto late = listener->connect();
    EXPECT_EQ(late->cancels, 1);
    pending->deliver(msg::hello{2});  // the controller is gone: the link is dropped
    EXPECT_EQ(pending->closedWith, text::disconnected);
    // Twenty seconds run past the 16-second limit of the pending link and many polling seconds, so
    // a timer left behind would fire here.
    h.loop.advance(20.0);
}

}  // namespace
}  // namespace tidewell::testing
