// The link's life: the authorisation timeout, connection states, exact reads, the send cap,
// and the two ways of ending it, each ending exactly once.
#include <cmath>
#include <limits>

#include "link_fixture.h"

namespace tidewell::testing {
namespace {

// The kind decides the reason: a TLS error maps to a fixed one, while another error is reported by
// its own text, here "Connection reset by peer".
const NetworkError tlsError{NetworkError::Kind::tls, "handshake failure"};
const NetworkError resetError{NetworkError::Kind::other, "Connection reset by peer"};

// --- authorisation timeout ---

TEST_F(LinkTest, NotAuthorisedWithinTwelveSecondsEndsTheLink) {
    challengeSent();
    connection->deliver(Bytes(31, 0xAA));  // 31 bytes, then the device waits
    loop.advance(11.999);
    EXPECT_TRUE(reasons.empty());
    loop.advance(0.002);
    EXPECT_EQ(reasons, only(linkReason::notAuthorisedInTime));
    EXPECT_EQ(connection->cancels, 1);
}

// Two limits run from the start of the link: three seconds for TLS and twelve for the whole
// handshake. Both report the same reason, so the cases are told apart by when the link ends.
TEST(LinkTlsTimeout, AConnectionThatHasNotCompletedTlsWithinThreeSecondsIsDropped) {
    struct Case {
        const char* name;
        double readyAt;  // when TLS completes; negative: never
        bool endsAtThree;
    };
    for (const Case& c : {Case{"never", -1, true}, Case{"just in time", 2.9, false}}) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        if (c.readyAt >= 0) {
            h.loop.advance(c.readyAt);
            h.connection->becomeReady();
        }
        // Brings the clock to 3.05 s in both cases: 2.9 + 0.15 when TLS completed, 0 + 3.05 when
        // it never did, where max turns the -1 into 0.
        h.loop.advance(3.05 - std::max(0.0, c.readyAt));
        EXPECT_EQ(h.reasons.empty(), !c.endsAtThree);
        EXPECT_EQ(h.connection->cancels, c.endsAtThree ? 1 : 0);
        if (!c.endsAtThree) {
            // The authorisation limit still holds for the rest.
            h.loop.advance(12.0 - 3.05);
            EXPECT_EQ(h.reasons, only(linkReason::notAuthorisedInTime));
        } else {
            EXPECT_EQ(h.reasons, only(linkReason::notAuthorisedInTime));
        }
    }
}

// Data can have arrived at the connection without having been handed to the link. readArrived
// fetches it at once, so that the caller finds all three packets recorded when the call returns.
TEST_F(LinkTest, ReadArrivedDeliversEveryWaitingPacketBeforeReturning) {
    authorise();
    Bytes waiting;
    for (std::uint64_t i = 1; i <= 3; ++i) waiting = concat(waiting, Packet(Message(msg::ping{i})).bytes());
    connection->arrive(waiting);
    // Shows that arrive alone delivers nothing, so the packets below come from readArrived.
    EXPECT_TRUE(packets.empty());
    link->readArrived();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets.back(), Packet(Message(msg::ping{3})));
    link->close("Disconnected");
    link->readArrived();
    EXPECT_EQ(connection->readArrivals, 1) << "an ended link asks for nothing";
}

// Sixty seconds is well past both the TLS and the authorisation limit, so neither may still end a
// link that was authorised.
TEST_F(LinkTest, TheTimeoutDoesNothingOnceConnected) {
    authorise();
    loop.advance(60);
    EXPECT_TRUE(reasons.empty());
    EXPECT_TRUE(link->connected());
}

// --- connection states ---

TEST(LinkStates, EachStateEndsTheLinkWithItsReasonOrNot) {
    struct Case {
        const char* name;
        Connection::State state;
        std::optional<NetworkError> error;
        std::vector<std::string> reasons;
    };
    const std::vector<Case> cases = {
        {"waiting with a TLS error", Connection::State::waiting, tlsError, only(linkReason::tlsFailed)},
        {"failed with a TLS error", Connection::State::failed, tlsError, only(linkReason::tlsFailed)},
        {"failed with another error", Connection::State::failed, resetError, {"Connection reset by peer"}},
        {"waiting with another error", Connection::State::waiting, resetError, {}},
        {"cancelled", Connection::State::cancelled, std::nullopt, only(linkReason::disconnected)},
        {"preparing", Connection::State::preparing, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        h.connection->report(c.state, c.error);
        EXPECT_EQ(h.reasons, c.reasons);
        // A link is closed exactly when it has given a reason; one without the other would leave
        // its owner with a dead link or a false ending.
        EXPECT_EQ(h.link->closed(), !c.reasons.empty());
    }
}

// Closing cancels the connection, which then reports its own cancelled state. That echo, or a late
// failure, must not reach the owner as a second ending.
TEST_F(LinkTest, CancelledAfterCloseDoesNotEndTheLinkAgain) {
    authorise();
    link->close("Disconnected");
    connection->report(Connection::State::cancelled);
    connection->report(Connection::State::failed, resetError);
    EXPECT_EQ(reasons, only(linkReason::disconnected));
    EXPECT_TRUE(link->closed());
    EXPECT_FALSE(link->connected());
}

// --- reading packets ---

TEST(LinkReading, HeadersAndBodiesAreAcceptedOrRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool delivered;
    };
    const Bytes ping = Packet(Message(msg::ping{1})).bytes();
    const Bytes frame = Packet(Frame{{0x48, 1, 2}}).bytes();
    // The four cases with a bare header are refused before any body arrives, so a bad length never
    // leads to a read of that size. The last two differ in where they fail: "{{" does not parse,
    // while "{}" parses but names no message.
    const std::vector<Case> cases = {
        {"a message", ping, true},
        {"a frame", frame, true},
        {"header 0", header(0), false},
        {"header 1", header(1), false},
        {"header 524,289", header(524'289), false},
        {"header 12,582,913", header(12'582'913), false},
        {"kind byte 3", concat(header(2), {3, 0}), false},
        {"kind byte 0", concat(header(2), {0, 0}), false},
        {"malformed JSON", concat(header(3), {1, '{', '{'}), false},
        {"unknown message", concat(header(3), {1, '{', '}'}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        h.authorise();
        h.connection->deliver(c.bytes);
        EXPECT_EQ(h.packets.size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(h.reasons, c.delivered ? std::vector<std::string>{} : only(linkReason::unrecognizedData));
    }
}

// The limit itself is accepted, and the body is asked for in one read. Of its 524,288 bytes the
// first is the kind, which leaves 524,287 for the frame.
TEST_F(LinkTest, TheLargestAcceptedLengthIsRead) {
    authorise();
    connection->deliver(header(524'288));
    EXPECT_TRUE(reasons.empty());
    EXPECT_EQ(connection->wanted(), 524'288u);
    Bytes body(524'288, 0x00);
    body[0] = 2;  // a frame
    connection->deliver(body);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].frame()->bytes.size(), 524'287u);
}

// Five packets arrive in one piece and must be split by their headers alone.
TEST_F(LinkTest, PacketsArriveInOrderWithOneReadOutstanding) {
    authorise();
    Bytes stream;
    for (std::uint64_t i = 1; i <= 5; ++i) stream = concat(stream, Packet(Message(msg::ping{i})).bytes());
    const int readsBefore = connection->receives;
    connection->deliver(stream);
    ASSERT_EQ(packets.size(), 5u);
    for (std::uint64_t i = 1; i <= 5; ++i) EXPECT_EQ(packets[i - 1], Packet(Message(msg::ping{i})));
    // The read for the first header was already outstanding when the count was taken. The ten are
    // five bodies and the five headers after them, the last of which is still waiting.
    EXPECT_EQ(connection->receives - readsBefore, 10);  // a header and a body each
    EXPECT_TRUE(connection->receiving());               // the next header
}

// The outstanding read is for a 4-byte header. Four zero bytes without an error would be refused
// as unrecognized data, so the reason in the first case shows that the error is looked at before
// the bytes.
TEST(LinkReadingFailures, AnythingButAFullCleanReadEndsTheConnection) {
    struct Case {
        const char* name;
        std::size_t bytes;
        bool error;
    };
    for (const Case c : {Case{"all bytes with an error", 4, true}, Case{"a short read", 3, false},
                         Case{"no data", 0, false}, Case{"no data and an error", 0, true}}) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        h.authorise();
        h.connection->completeReceive(Bytes(c.bytes, 0), c.error ? std::optional(resetError) : std::nullopt);
        EXPECT_EQ(h.reasons, only(linkReason::connectionEnded));
    }
}

// The callback ends the link from within the delivery of a packet. The link has to look at its
// state again after the callback returns; otherwise it would ask for the next header and deliver
// the second ping after its end.
TEST_F(LinkTest, AReceiveCallbackThatEndsTheLinkStopsTheReading) {
    authorise();
    link->receive = [this](Packet packet) {
        packets.push_back(std::move(packet));
        link->finish("The Mac ended this session.");
    };
    const int readsBefore = connection->receives;
    connection->deliver(concat(Packet(Message(msg::ping{1})).bytes(), Packet(Message(msg::ping{2})).bytes()));
    EXPECT_EQ(packets.size(), 1u);
    EXPECT_EQ(connection->receives - readsBefore, 1);  // the first body; no header after it
    EXPECT_FALSE(connection->receiving());
    EXPECT_EQ(reasons, only("The Mac ended this session."));
}

// --- sending ---

TEST(LinkSending, TheCapAllowsExactly128OutstandingSends) {
    struct Case {
        int outstanding;
        bool ends;
    };
    for (const Case c : {Case{126, false}, Case{127, false}, Case{128, true}}) {
        SCOPED_TRACE(c.outstanding);
        LinkHarness h;
        h.authorise();
        const std::size_t before = h.connection->sends.size();
        for (int i = 0; i < c.outstanding; ++i) h.link->sendPacket(Packet(Message(msg::pong{1})));
        ASSERT_EQ(h.link->pending(), c.outstanding);
        h.link->sendPacket(Packet(Message(msg::pong{2})));  // the 127th, 128th or 129th
        EXPECT_EQ(h.reasons, c.ends ? only(linkReason::overloaded) : std::vector<std::string>{});
        // The refused packet is not written, and no goodbye is either: an overloaded link adds
        // nothing to a connection that already lags behind.
        EXPECT_EQ(h.connection->sends.size() - before, static_cast<std::size_t>(c.ends ? c.outstanding : c.outstanding + 1));
    }
}

TEST(LinkSending, OutstandingBytesAreCappedAsWellAsSends) {
    // Frames of a quarter of the byte cap (less their 5 bytes of framing), each a send.
    const std::size_t quarter = Link::maxPendingBytes / 4 - 5;
    struct Case {
        const char* name;
        int outstanding;       // quarter-cap frames outstanding before the last send
        std::size_t lastSize;  // the last frame's payload
        bool ends;
    };
    // The send count stays far below 128 in these cases, so only the bytes can end the link. The
    // largest payload is one less than maxBody because the kind byte is part of the body.
    const std::vector<Case> cases = {
        {"up to the cap exactly", 3, quarter, false},
        {"one byte past the cap", 3, quarter + 1, true},
        {"the largest frame with the cap nearly full", 1, Packet::maxBody - 1, true},
        {"the largest frame alone", 0, Packet::maxBody - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        h.authorise();
        for (int i = 0; i < c.outstanding; ++i) h.link->sendPacket(Packet(Frame{Bytes(quarter, 0xFF)}));
        h.link->sendPacket(Packet(Frame{Bytes(c.lastSize, 0xFF)}));
        EXPECT_EQ(h.reasons, c.ends ? only(linkReason::overloaded) : std::vector<std::string>{});
        EXPECT_EQ(h.link->pending(), c.ends ? c.outstanding : c.outstanding + 1);
    }
}

// With framing, the first two frames take half + 5 and half - 95 bytes, 90 below the cap. A third
// of half + 5 fits only once the first has been given back, which again leaves 90 free.
TEST_F(LinkTest, ProcessedSendsGiveTheirBytesBack) {
    authorise();
    const std::size_t half = Link::maxPendingBytes / 2;
    link->sendPacket(Packet(Frame{Bytes(half, 0xFF)}));
    link->sendPacket(Packet(Frame{Bytes(half - 100, 0xFF)}));
    connection->completeSends(1);
    EXPECT_EQ(link->pendingBytes(), half - 100 + 5);
    link->sendPacket(Packet(Frame{Bytes(half, 0xFF)}));
    EXPECT_TRUE(reasons.empty());
    EXPECT_EQ(link->pending(), 2);
}

// Fills the link to its cap, then completes one send. The place that frees must be usable at once,
// and the bytes written last must be those of the new packet.
TEST_F(LinkTest, ProcessedSendsFreeTheirPlaceAndCarryTheBytes) {
    authorise();
    for (int i = 0; i < 128; ++i) link->sendPacket(Packet(Message(msg::pong{1})));
    connection->completeSends(1);
    EXPECT_EQ(link->pending(), 127);
    link->sendPacket(Packet(Message(msg::pong{9})));
    EXPECT_TRUE(reasons.empty());
    EXPECT_EQ(connection->sends.back().bytes, Packet(Message(msg::pong{9})).bytes());
}

// A failed send still counts as finished, so it gives its place back before the link ends.
TEST_F(LinkTest, ASendErrorEndsTheLinkWithItsDescription) {
    authorise();
    link->sendPacket(Packet(Message(msg::pong{1})));
    connection->completeSends(1, resetError);
    EXPECT_EQ(link->pending(), 0);
    EXPECT_EQ(reasons, only("Connection reset by peer"));
}

// JSON has no way to write NaN, so this packet has no bytes to send. The link ends with the
// overload reason and must not count the packet as pending.
TEST_F(LinkTest, APacketThatCannotBeEncodedIsAnOverload) {
    authorise();
    link->sendPacket(Packet(Message(msg::position{std::numeric_limits<double>::quiet_NaN(), 0})));
    EXPECT_EQ(reasons, only(linkReason::overloaded));
    EXPECT_EQ(link->pending(), 0);
}

// The first packet is sent before the connection is ready. It must not be kept for later either:
// authorise expects the challenge to be the single send.
TEST_F(LinkTest, NothingIsSentBeforeAuthorisationOrAfterTheEnd) {
    link->sendPacket(Packet(Message(msg::pong{1})));
    EXPECT_TRUE(connection->sends.empty());
    authorise();
    link->close("Disconnected");
    const std::size_t sent = connection->sends.size();
    link->sendPacket(Packet(Message(msg::pong{1})));
    EXPECT_EQ(connection->sends.size(), sent);
    EXPECT_EQ(link->pending(), 0);
}

// --- finish and close ---

TEST_F(LinkTest, FinishBeforeAuthorisationEndsOnceAndSendsNothing) {
    challengeSent();
    link->finish("Pairing ended. Ask for a new code on the Mac.");
    link->finish("again");
    EXPECT_EQ(reasons, only("Pairing ended. Ask for a new code on the Mac."));
    EXPECT_EQ(connection->sends.size(), 1u);  // the challenge only
    EXPECT_EQ(connection->cancels, 1);
}

TEST_F(LinkTest, FinishWhenConnectedEndsFirstThenSendsGoodbyeThenClosesPolitely) {
    authorise();
    std::size_t sentWhenEnded = 0;
    // Notes how many sends there were at the moment the owner heard of the end, which proves the
    // order: ended runs first and the goodbye is written after it.
    link->ended = [&](const std::string& reason) {
        reasons.push_back(reason);
        sentWhenEnded = connection->sends.size();
    };
    const std::size_t before = connection->sends.size();
    link->finish("The Mac ended this session.");

    EXPECT_EQ(reasons, only("The Mac ended this session."));
    EXPECT_EQ(sentWhenEnded, before);
    ASSERT_EQ(connection->sends.size(), before + 1);
    EXPECT_EQ(connection->sends.back().bytes, Packet(Message(msg::goodbye{"The Mac ended this session."})).bytes());
    EXPECT_TRUE(link->closed());
    EXPECT_FALSE(link->connected());
    // Closed politely behind the goodbye, never cut off while it may still be on its way.
    EXPECT_EQ(connection->finishes, 1);
    EXPECT_EQ(connection->sendsWhenFinished, before + 1);
    // Even with the goodbye processed, the connection is left open for the device to close its
    // side. Cancelling here could cut off data still on its way.
    connection->completeAllSends();
    EXPECT_EQ(connection->cancels, 0);
    loop.advance(0.999);
    EXPECT_EQ(connection->cancels, 0);
    loop.advance(0.002);
    EXPECT_EQ(connection->cancels, 1) << "at most a second for the device to close too";
    loop.advance(2);
    EXPECT_EQ(connection->cancels, 1);
}

// The sends are never completed here, so the one-second limit has to run from finish itself.
// Waiting for the goodbye would keep a dead connection open.
TEST_F(LinkTest, FinishCancelsAfterOneSecondWhenTheGoodbyeNeverCompletes) {
    authorise();
    link->finish("bye");
    loop.advance(0.999);
    EXPECT_EQ(connection->cancels, 0);
    loop.advance(0.002);
    EXPECT_EQ(connection->cancels, 1);
}

// The callback drops the owner's handle while finish is still running. The goodbye and the delayed
// cancel therefore can't depend on the owner keeping the link; here, unlike in a plain
// destruction, the connection must not be cancelled at once.
TEST_F(LinkTest, TheGoodbyeStillLeavesWhenTheOwnerLetsGoOfTheLinkAtOnce) {
    authorise();
    link->ended = [this](const std::string&) { link.reset(); };  // the owner cleans up in ended
    auto* raw = link.get();
    raw->finish("The Mac ended this session.");
    EXPECT_FALSE(link);
    EXPECT_EQ(connection->cancels, 0);
    EXPECT_EQ(connection->sends.back().bytes, Packet(Message(msg::goodbye{"The Mac ended this session."})).bytes());
    loop.advance(1.5);
    EXPECT_EQ(connection->cancels, 1);
}

// The second close needs a handle that outlives the callback, because link itself is empty by
// then. Ending and cancelling must both happen once.
TEST_F(LinkTest, CloseEndsOnceEvenWhenTheOwnerDropsTheLinkInEnded) {
    authorise();
    int ends = 0;
    link->ended = [&](const std::string&) {
        ++ends;
        link.reset();
    };
    auto keep = link;  // the test's own handle, to call close twice
    keep->close("Disconnected");
    keep->close("Disconnected");
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(connection->cancels, 1);
}

// Dropping a link without finish or close is silent: the connection is cancelled, but ended is not
// called. The connection and the loop outlive the link, so their callbacks must find it gone
// instead of touching it.
TEST_F(LinkTest, DestroyingTheLinkCancelsTheConnectionAndSilencesItsCallbacks) {
    authorise();
    link.reset();
    EXPECT_EQ(connection->cancels, 1);
    connection->deliver(Packet(Message(msg::ping{1})).bytes());
    connection->report(Connection::State::cancelled);
    // Goes past the twelve-second limit, in case a timer of the destroyed link were still to fire.
    loop.advance(20);
    EXPECT_TRUE(packets.empty());
    EXPECT_TRUE(reasons.empty());
}

}  // namespace
}  // namespace tidewell::testing
