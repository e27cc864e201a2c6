// Invitations, the pairing code and its QR code, pairing requests, approval and the grant.
#include <gtest/gtest.h>

#include "core/protocol/base64.h"
#include "core/protocol/json_records.h"
#include "core/sharing/device_name.h"
#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

// Sharing on with no paired device: the invitation is open on port 49152.
struct Inviting : Harness {
    // The empty store is what makes started() open an invitation. localTest has to go to make(),
    // because the controller is created there.
    explicit Inviting(bool localTest = false) {
        make(localTest);
        started();
    }
    // A device connects to the invitation and asks to pair.
    std::shared_ptr<FakePeerLink> ask(const std::string& name = "Ann’s phone",
                                      const std::string& code = "123456") {
        // Port 0 is the one the invitation's listener was asked for, which is how the harness
        // finds it; the real port comes later. The link is null when the connection is refused,
        // and then nothing is asked.
        auto link = connect(0);
        if (link) link->deliver(msg::pair{name, code});
        return link;
    }
    // The device's own listener, opened by approve().
    std::shared_ptr<FakeListener> deviceListener() const { return network.listeners.back(); }
};

TEST(PairingCode, DecodesToTheInvitationWithItsRealPort) {
    Inviting h;
    const std::string code = h.sharing->pairingCode();
    const std::string prefix = "tidewell:2:";
    // rfind with position 0 looks at the start alone, so 0 means that the code begins with the
    // prefix. The rest is Base64 of the endpoint's JSON.
    ASSERT_EQ(code.rfind(prefix, 0), 0u);
    const auto json = base64Decode(code.substr(prefix.size()));
    ASSERT_TRUE(json);
    const Endpoint decoded = fromJson<Endpoint>(asText(*json));
    ASSERT_TRUE(h.sharing->invite());
    EXPECT_EQ(decoded, *h.sharing->invite());
    // The port in the code is the one the listener really got, not the 0 it was opened with; a
    // device could not connect to 0.
    EXPECT_EQ(decoded.port, 49'152);
    EXPECT_EQ(decoded.name, "Studio");
    EXPECT_EQ(decoded.host, "mac.local");
    EXPECT_EQ(decoded.pin, h.keys.pin);
    EXPECT_EQ(decoded.key.size(), 32u);
    EXPECT_TRUE(decoded.vpn.empty());
    EXPECT_FALSE(decoded.useVPN);
}

TEST(PairingCode, QrCodeIsSixPixelsAModuleWithAQuietZone) {
    Inviting h;
    const auto image = qr(h.sharing->pairingCode());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, image->height);
    EXPECT_EQ(image->width % 6, 0);
    EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->width * image->height));
    // Pixels are stored row by row with one byte each, so (x, y) is at y * width + x.
    const auto pixel = [&](int x, int y) { return image->pixels[static_cast<std::size_t>(y * image->width + x)]; };
    EXPECT_EQ(pixel(0, 0), 255);            // quiet zone
    // Four quiet modules of 6 pixels put the first dark pixel at 24. Pixel 29 is the last one of
    // that module and still dark, and 30 begins the white ring.
    EXPECT_EQ(pixel(4 * 6, 4 * 6), 0);      // top-left corner of the finder pattern
    EXPECT_EQ(pixel(4 * 6 + 5, 4 * 6 + 5), 0);
    EXPECT_EQ(pixel(5 * 6, 5 * 6), 255);    // the finder's white ring
    EXPECT_FALSE(qr(std::string(4000, 'x')));  // beyond what a QR code holds
}

TEST(PairingClipboard, CopiesOnlyAnOpenInvitationAsASecret) {
    Harness h;
    Sharing& sharing = h.make();
    // Sharing has not started, so there is no invitation and the clipboard must stay untouched.
    sharing.copyPairingCode();
    EXPECT_EQ(h.clipboard.changes, 0);
    h.started();
    sharing.copyPairingCode();
    EXPECT_EQ(h.clipboard.content, sharing.pairingCode());
    EXPECT_TRUE(h.clipboard.secret);
}

TEST(PairingClipboard, EndingTheInvitationClearsTheCodeUnlessSomethingElseWasCopied) {
    for (bool copiedElsewhere : {false, true}) {
        SCOPED_TRACE(copiedElsewhere);
        Inviting h;
        h.sharing->copyPairingCode();
        // Replaces the code as another application would. What the user copied since must survive
        // the end of the invitation.
        if (copiedElsewhere) h.clipboard.copyElsewhere("shopping list");
        h.sharing->cancelPair();
        EXPECT_EQ(h.clipboard.clears, copiedElsewhere ? 0 : 1);
        EXPECT_EQ(h.clipboard.content, copiedElsewhere ? "shopping list" : "");
        // The recorded change count is gone: a later end does not clear anything.
        h.sharing->newInvite();
        // This second invitation is never copied, so ending it must leave the number of clears as
        // it was: 1 in the first run, 0 in the second.
        h.invitationListener()->becomeReady();
        h.sharing->cancelPair();
        EXPECT_EQ(h.clipboard.clears, copiedElsewhere ? 0 : 1);
    }
}

TEST(PairingRequest, OnlySixAsciiDigitsAndAUsableNameAreAccepted) {
    struct Case {
        std::string name;
        std::string code;
        bool accepted;
    };
    // Zeros are valid digits, so the code must be handled as text. The Arabic-Indic row also has
    // six digits, but they are not ASCII. Names that are blank or hold nothing but line breaks
    // fail despite a good code.
    const Case cases[] = {
        {"Phone", "123456", true},
        {"Phone", "000000", true},
        {"Phone", "12345", false},
        {"Phone", "1234567", false},
        {"Phone", "12a456", false},
        {"Phone", "١٢٣٤٥٦", false},  // Arabic-Indic digits
        {"Phone", "12345 ", false},
        {"", "123456", false},
        {"   ", "123456", false},     // blank: would make an invalid stored record
        {"\r\n\n", "123456", false},  // nothing left once line breaks go
        {" \u2028 ", "123456", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.code);
        Inviting h;
        auto link = h.ask(c.name, c.code);
        EXPECT_EQ(!link->closed, c.accepted);
        EXPECT_EQ(h.sharing->request().has_value(), c.accepted);
        EXPECT_EQ(h.sharing->confirmationCode(), c.accepted ? c.code : "");
        // A rejected request must not ask for the user's attention, or any stray connection could
        // disturb them.
        EXPECT_EQ(h.attention, c.accepted ? 1 : 0);
    }
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(PairingRequest, NamesLoseTheirLineBreaksAndAreCutToFiftyCharacters) {
    struct Case {
        std::string sent;
        std::string shown;
    };
    const std::string sixty(60, 'a');
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character, 18 bytes
    const std::string acute = "e\u0301";                                            // one character, 3 bytes
    const std::string mark = "\u0301";                                              // 2 bytes
    // Three limits meet here: 50 characters, 200 bytes in all and 64 bytes for one character.
    // Eleven families take 11 * 18 = 198 bytes, and a twelfth would make 216. A letter with 31
    // marks takes 1 + 31 * 2 = 63 bytes, and another mark would make 65. Three such letters take
    // 189 bytes, and a fourth would exceed 200.
    const Case cases[] = {
        {sixty, std::string(50, 'a')},
        {"Ann\r\nPhone", "AnnPhone"},
        {"A\nB\rC\u0085D\u2028E\u2029F\vG\fH", "ABCDEFGH"},
        {repeated(acute, 51), repeated(acute, 50)},  // 150 bytes: the character limit cuts
        {" Ann ", " Ann "},
        // 200 bytes in all, cut between whole characters: 11 families are 198 bytes.
        {repeated(family, 50), repeated(family, 11)},
        {repeated("\u00E9", 100) + "ab", repeated("\u00E9", 50)},
        {std::string(49, 'x') + "\u00E9\u00E9", std::string(49, 'x') + "\u00E9"},
        // One character carrying 100,000 combining marks keeps the marks within 64 bytes.
        {"a" + repeated(mark, 100'000) + "b", "a" + repeated(mark, 31) + "b"},
        {repeated("o" + repeated(mark, 40), 10), repeated("o" + repeated(mark, 31), 3)},
        {"\r\n" + std::string(3, 'z'), "zzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(requestName(c.sent, 50), c.shown);
    }
    // These bytes are not valid UTF-8, so there is no name at all instead of a repaired one.
    EXPECT_FALSE(requestName("\xff\xfe", 50));

    Inviting h;
    // Sends a long name through a real request, to show that request() holds the shortened form
    // and not what the device sent.
    h.ask(sixty + "\n");
    EXPECT_EQ(h.sharing->request(), std::string(50, 'a'));
}

TEST(PairingRequest, OnlyOneDeviceWaitsAtATime) {
    Inviting h;
    auto first = h.ask("First");
    // The later device is dropped while the first keeps its place, so the name and code on show
    // cannot change under the user just before approval.
    auto second = h.ask("Second", "654321");
    EXPECT_EQ(second->closedWith, text::disconnected);
    h.loop.advance(16.0);  // a link that asked is past its first-message timer
    EXPECT_FALSE(first->closed);
    EXPECT_EQ(h.sharing->request(), "First");
    EXPECT_EQ(h.sharing->confirmationCode(), "123456");
}

TEST(PairingRequest, UntimelyRequestsAreDropped) {
    enum class Late { expired, replaced, inSession };
    // Each case lets the link connect while its invitation is valid and then spoils one condition
    // before the request arrives.
    for (Late late : {Late::expired, Late::replaced, Late::inSession}) {
        SCOPED_TRACE(static_cast<int>(late));
        // Loopback mode does not poll, so an invitation can outlive its expiry here.
        Harness h;
        const Endpoint phone = h.paired("Phone", 50'001);
        Sharing& sharing = h.make(true);
        h.started();
        sharing.newInvite();
        h.invitationListener()->becomeReady();
        auto link = h.connect(0);  // connected to this invitation, asks only later
        // After 120 seconds the invitation has expired, although nothing has removed it in this
        // mode.
        if (late == Late::expired) h.loop.advance(120.0);
        if (late == Late::replaced) {
            // The link belongs to the earlier invitation, so it must not be able to ask under the
            // new one.
            sharing.newInvite();
            h.invitationListener()->becomeReady();
        }
        // The paired phone starts a session first, and a pairing request during a session is
        // refused.
        if (late == Late::inSession) h.session(phone);
        link->deliver(msg::pair{"Phone", "123456"});
        EXPECT_EQ(link->closedWith, text::disconnected);
        EXPECT_FALSE(sharing.request());
    }
}

TEST(PairingRequest, AWaitingLinkThatEndsReopensTheInvitation) {
    Inviting h;
    // The request disappears with its link but the invitation stays, so the same listener accepts
    // another device.
    h.ask()->vanish();
    EXPECT_FALSE(h.sharing->request());
    EXPECT_TRUE(h.sharing->invite());
    EXPECT_FALSE(h.ask("Again")->closed);
}

TEST(PairingApprove, AfterTheExpiryNothingHappens) {
    // Loopback mode keeps the expired invitation and its request in place, so approve() has to
    // check the time itself.
    Inviting h(true);
    auto link = h.ask();
    const std::size_t listeners = h.network.listeners.size();
    h.loop.advance(120.0);
    h.sharing->approve();
    // Approval normally opens a listener for the device, so an unchanged count shows that it
    // stopped before that step.
    EXPECT_EQ(h.network.listeners.size(), listeners);
    EXPECT_EQ(h.sharing->request(), "Ann’s phone");
    EXPECT_TRUE(link->sent.empty());
}

TEST(PairingApprove, AStoreThatCannotBeWrittenSendsNoGrant) {
    Inviting h;
    // Set before the request; the failing write comes when the device's listener is ready.
    h.writeFails = true;
    auto link = h.ask();
    h.sharing->approve();
    h.deviceListener()->becomeReady(50'123);
    EXPECT_EQ(h.sharing->message(), text::saveFailed);
    // The record has to be stored before the grant is sent. Otherwise the device would hold
    // credentials that this host does not keep.
    EXPECT_TRUE(link->sentOf<msg::grant>().empty());
    // The listener opened for the device has no stored record behind it, so it is closed again.
    EXPECT_EQ(h.deviceListener()->cancels, 1);
    EXPECT_TRUE(h.sharing->peers().empty());
    EXPECT_TRUE(h.sharing->invite());  // the invitation and the link stay
    EXPECT_FALSE(link->closed);
}

TEST(PairingApprove, TheGrantStoresTheDeviceAndDropsThePairingLinkTwoSecondsLater) {
    Inviting h;
    auto link = h.ask();
    // Taken before approve(), while the invitation's listener is still the one to be found, so
    // that its cancel can be checked later.
    auto invitation = h.invitationListener();
    h.sharing->approve();
    EXPECT_FALSE(h.sharing->request());  // back to the invitation panel while granting
    auto own = h.deviceListener();
    ASSERT_NE(own, invitation);
    // The grant waits for this moment because the stored record needs the real port, 50123 here.
    own->becomeReady(50'123);

    ASSERT_EQ(h.sharing->peers().size(), 1u);
    const Endpoint stored = h.sharing->peers().front();
    EXPECT_EQ(h.stored, h.sharing->peers());
    EXPECT_EQ(stored.name, "Ann’s phone");
    EXPECT_EQ(stored.port, 50'123);
    EXPECT_EQ(stored.pin, h.keys.pin);
    ASSERT_EQ(link->sentOf<msg::grant>().size(), 1u);
    const Endpoint granted = link->sentOf<msg::grant>().front().endpoint;
    // The two sides keep mirrored records: the host stores the phone's name, the phone receives
    // the host's. Id and key are the same in both, so they refer to one pairing.
    EXPECT_EQ(granted.name, "Studio");
    EXPECT_EQ(granted.id, stored.id);
    EXPECT_EQ(granted.key, stored.key);
    // The key of the invitation is shown in the pairing code, so the device gets one of its own.
    EXPECT_NE(granted.key, link->peer.key);  // not the invitation's key
    EXPECT_EQ(invitation->cancels, 1);
    EXPECT_FALSE(h.sharing->invite());
    EXPECT_EQ(h.sharing->confirmationCode(), "");

    // 1.9 + 0.1 seconds reach the two-second mark. The link stays open until then, which leaves
    // the grant time to arrive.
    h.loop.advance(1.9);
    EXPECT_FALSE(link->closed);
    h.loop.advance(0.1);
    EXPECT_EQ(link->closedWith, text::disconnected);

    // The device now starts a session on its own listener.
    own->connect();
    h.links.back()->deliver(msg::hello{2});
    EXPECT_EQ(h.sharing->active(), stored);
}

TEST(PairingApprove, ANewestDeviceComesFirst) {
    Inviting h;
    h.ask("One");
    h.sharing->approve();
    h.deviceListener()->becomeReady(50'001);
    h.sharing->newInvite();
    h.invitationListener()->becomeReady();
    h.ask("Two");
    h.sharing->approve();
    h.deviceListener()->becomeReady(50'002);
    // The order is checked in the store, so it also holds for the list read at the next launch.
    ASSERT_EQ(h.stored.size(), 2u);
    EXPECT_EQ(h.stored[0].name, "Two");
    EXPECT_EQ(h.stored[1].name, "One");
}

TEST(PairingApprove, AGrantForAPairingThatEndedMeanwhileClosesTheNewListener) {
    Inviting h;
    h.ask();
    h.sharing->approve();
    // Comes between the approval and the listener becoming ready, when nothing has been stored
    // yet.
    h.sharing->cancelPair();
    h.deviceListener()->becomeReady(50'123);
    EXPECT_EQ(h.deviceListener()->cancels, 1);
    EXPECT_TRUE(h.sharing->peers().empty());
    // No write was even attempted, which is stronger than a list that is empty in the end.
    EXPECT_EQ(h.writes, 0);
}

// Between the approval and the grant the device's own listener is being opened; a device that
// leaves meanwhile gets nothing stored, whether its end was already seen or had only arrived.
TEST(PairingApprove, ADeviceThatLeavesBeforeItsGrantIsNotGranted) {
    const struct {
        const char* what;
        void (*leave)(FakePeerLink&);
    } cases[] = {
        {"the connection ended", [](FakePeerLink& link) { link.vanish(); }},
        {"its goodbye arrived unread", [](FakePeerLink& link) { link.arrive(msg::goodbye{"Cancelled"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Inviting h;
        auto link = h.ask();
        EXPECT_FALSE(h.sharing->granting());
        h.sharing->approve();
        EXPECT_TRUE(h.sharing->granting());
        c.leave(*link);
        // This would normally complete the grant. Here it has to find that the device has gone,
        // close the new listener and store nothing.
        h.deviceListener()->becomeReady(50'123);
        EXPECT_FALSE(h.sharing->granting());
        EXPECT_TRUE(link->sentOf<msg::grant>().empty());
        EXPECT_TRUE(h.sharing->peers().empty());
        EXPECT_EQ(h.writes, 0);
        EXPECT_EQ(h.deviceListener()->cancels, 1);
        EXPECT_TRUE(h.sharing->invite()) << "the invitation stays open for another request";
    }
}

// Views learn that the wait for a grant ended, however it ended.
TEST(PairingApprove, TheEndOfTheWaitForAGrantIsReported) {
    const struct {
        const char* what;
        void (*end)(Inviting&, FakePeerLink&);
        bool granted;
    } cases[] = {
        {"granted", [](Inviting& h, FakePeerLink&) { h.deviceListener()->becomeReady(50'123); }, true},
        {"the device left", [](Inviting&, FakePeerLink& link) { link.vanish(); }, false},
        {"cancelled", [](Inviting& h, FakePeerLink&) { h.sharing->cancelPair(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Inviting h;
        auto link = h.ask();
        Fields seen;
        // The returned value is kept for the whole round so that the subscription lasts. Changes
        // are collected with |= because they may come in several calls.
        auto watching = h.sharing->observe([&](const Fields& changed) { seen |= changed; });
        h.sharing->approve();
        // Observers are checked after the loop has run, so the test does not require a
        // notification inside approve().
        h.loop.drain();
        EXPECT_TRUE(has(seen, Field::granting));
        // Cleared so that the next check can be met only by a second report, the one for the end
        // of the wait.
        seen.reset();
        c.end(h, *link);
        h.loop.drain();
        EXPECT_TRUE(has(seen, Field::granting));
        EXPECT_FALSE(h.sharing->granting());
        EXPECT_EQ(h.sharing->peers().size(), c.granted ? 1u : 0u);
    }
}

TEST(PairingDecline, TellsTheWaitingDeviceAndClosesTheInvitation) {
    Inviting h;
    auto link = h.ask();
    h.sharing->cancelPair();
    // goodbye is set by finish(), so the waiting device is told the reason instead of just losing
    // its connection.
    EXPECT_EQ(link->goodbye, text::pairingEnded);
    EXPECT_EQ(h.invitationListener()->cancels, 1);
    EXPECT_FALSE(h.sharing->invite());
    EXPECT_FALSE(h.sharing->request());
    EXPECT_EQ(h.sharing->confirmationCode(), "");
}

TEST(PairingInvite, IsRefusedWithoutAUsableRoute) {
    struct Case {
        const char* what;
        std::string route;
        bool sharingOn;
        bool inSession;
        bool opens;
    };
    // The same message covers the three refusals, whether the cause is the route, sharing being
    // off or a running session.
    const Case cases[] = {
        {"trimmed route", "  mac.local \n", true, false, true},
        {"empty label", "mac..local", true, false, false},
        {"not sharing", "mac.local", false, false, false},
        {"during a session", "mac.local", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const Endpoint phone = h.paired("Phone", 50'001);
        Sharing& sharing = h.make();
        if (c.sharingOn) h.started();
        if (c.inSession) h.session(phone);
        sharing.setRoute(c.route);
        // Counted after the setup, since starting opens a listener for the phone. An accepted
        // invitation adds exactly one more.
        const std::size_t listeners = h.network.listeners.size();
        sharing.newInvite();
        // The trimmed route is kept even when the invitation is refused.
        EXPECT_EQ(sharing.route(), trimmed(c.route));
        EXPECT_EQ(h.network.listeners.size(), listeners + (c.opens ? 1 : 0));
        EXPECT_EQ(sharing.message(), c.opens ? "" : text::badRoute);
    }
}

TEST(PairingInvite, AReplacedInvitationsListenerIsIgnoredWhenItComesUp) {
    Harness h;
    Sharing& sharing = h.make();
    // start() is called directly because started() would make the first listener ready, and this
    // test needs it still pending when it is replaced.
    sharing.start();  // no device: the first invitation opens
    auto first = h.invitationListener();
    sharing.newInvite();
    auto second = h.invitationListener();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->cancels, 1);
    // A late ready from the cancelled listener must not publish its port 50100; the invitation
    // appears only with 50200 from the second.
    first->becomeReady(50'100);
    EXPECT_FALSE(sharing.invite());
    second->becomeReady(50'200);
    ASSERT_TRUE(sharing.invite());
    EXPECT_EQ(sharing.invite()->port, 50'200);
    EXPECT_EQ(first->connect()->cancels, 1);  // the old listener admits nobody
}

TEST(PairingInvite, AFailingInvitationListenerExplains) {
    Inviting h;
    h.sharing->newInvite();
    // The reason given by the listener is added to the message, and no invitation is left behind
    // to show a code for.
    h.invitationListener()->fail("No route");
    EXPECT_EQ(h.sharing->message(), "Couldn’t listen for Studio. No route");
    EXPECT_FALSE(h.sharing->invite());
}

TEST(PairingInvite, AStartingSessionCancelsPairing) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    sharing.newInvite();
    h.invitationListener()->becomeReady();
    auto waiting = h.connect(0);
    waiting->deliver(msg::pair{"Tablet", "111111"});
    // The session comes from a device that is already paired, on its own port. It ends the pairing
    // of the tablet, which is told so, and removes both the request and the invitation.
    h.session(phone);
    EXPECT_EQ(waiting->goodbye, text::pairingEnded);
    EXPECT_FALSE(sharing.invite());
    EXPECT_FALSE(sharing.request());
}

}  // namespace
}  // namespace tidewell::testing
