// The challenge exchange: what the host writes, what it accepts, and how it refuses.
#include "link_fixture.h"

namespace tidewell::testing {
namespace {

using Handshake = LinkTest;

// Neither write has completed here, yet the response is accepted: the link reads as soon as its
// challenge is handed over. Being connected hangs on the response, not on TLS being up.
TEST_F(Handshake, RightResponseIsAcceptedWithTheMarkerThenPacketsAreRead) {
    const Bytes challenge = challengeSent();
    EXPECT_EQ(challenge.size(), 32u);
    EXPECT_TRUE(link->startedTLS());
    EXPECT_FALSE(link->connected());
    ASSERT_TRUE(connection->receiving());
    EXPECT_EQ(connection->wanted(), 32u);

    connection->deliver(challenge::response(peer.key, challenge));

    EXPECT_TRUE(link->connected());
    EXPECT_EQ(readies, 1);
    ASSERT_EQ(connection->sends.size(), 2u);
    EXPECT_EQ(connection->sends[1].bytes, Bytes{0x01});
    EXPECT_EQ(connection->wanted(), 4u);  // the first packet header
    EXPECT_TRUE(reasons.empty());
}

// Both links share the same peer and loop, so the pairing key can't be what makes their challenges
// differ. A repeated challenge would let an old response be accepted again.
TEST_F(Handshake, EveryLinkDrawsAFreshChallenge) {
    auto other = std::make_shared<FakeConnection>();
    auto second = std::make_shared<Link>(other, peer, loop);
    second->start();
    other->becomeReady();
    EXPECT_NE(challengeSent(), other->sends.at(0).bytes);
}

// A connection may report ready more than once. A second challenge would leave it unclear which
// one the response answers, and a second read would compete with the one outstanding.
TEST_F(Handshake, ASecondReadyDoesNotSendASecondChallenge) {
    challengeSent();
    connection->becomeReady();
    EXPECT_EQ(connection->sends.size(), 1u);
    EXPECT_EQ(connection->receives, 1);
}

// Each flag swaps one input of the response for random bytes: the key, the challenge, or both. The
// result keeps its full length, so only its content can be refused.
struct WrongResponse {
    const char* name;
    bool otherKey;
    bool otherChallenge;
};

class RefusedResponse : public LinkTest, public ::testing::WithParamInterface<WrongResponse> {};

TEST_P(RefusedResponse, EndsTheLinkAsAnUnrecognizedDeviceWithoutTheMarker) {
    const Bytes challenge = challengeSent();
    const Bytes key = GetParam().otherKey ? randomBytes(32) : peer.key;
    const Bytes over = GetParam().otherChallenge ? randomBytes(32) : challenge;
    connection->deliver(challenge::response(key, over));

    EXPECT_EQ(reasons, only(linkReason::unrecognizedDevice));
    EXPECT_EQ(readies, 0);
    EXPECT_FALSE(link->connected());
    EXPECT_EQ(connection->sends.size(), 1u);  // the challenge only
    EXPECT_EQ(connection->cancels, 1);
}

// The name becomes the suffix of the test's name, where GoogleTest takes only letters, digits and
// underscores, without duplicates.
INSTANTIATE_TEST_SUITE_P(Responses, RefusedResponse,
                         ::testing::Values(WrongResponse{"otherKey", true, false},
                                           WrongResponse{"otherChallenge", false, true},
                                           WrongResponse{"both", true, true}),
                         [](const auto& param) { return param.param.name; });

TEST(HandshakeTable, IncompleteResponsesFailAuthorisation) {
    struct Case {
        const char* name;
        std::size_t bytes;
        bool error;
    };
    // The response itself is right in these cases and is only cut short or paired with an error.
    // The last case shows that an error outweighs 32 correct bytes.
    for (const Case c : {Case{"31 bytes then end of stream", 31, false}, Case{"nothing", 0, false},
                         Case{"all 32 bytes but an error", 32, true}}) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        const Bytes challenge = h.challengeSent();
        Bytes response = challenge::response(h.peer.key, challenge);
        response.resize(c.bytes);
        h.connection->completeReceive(
            response, c.error ? std::optional(NetworkError{NetworkError::Kind::other, "reset"}) : std::nullopt);
        EXPECT_EQ(h.reasons, only(linkReason::responseIncomplete));
        EXPECT_FALSE(h.link->connected());
    }
}

// The read for the response must take exactly 32 of the 33 bytes. Taking them all would lose
// packet[0], and the next three bytes plus one of the body would pass for a header.
TEST_F(Handshake, ThirtyThirdByteStartsTheFirstPacketHeader) {
    const Bytes challenge = challengeSent();
    const Bytes packet = Packet(Message(msg::ping{7})).bytes();
    // The response and the first byte of the header arrive together; the rest follows.
    connection->deliver(concat(challenge::response(peer.key, challenge), Bytes{packet[0]}));
    ASSERT_TRUE(link->connected());
    connection->deliver(Bytes(packet.begin() + 1, packet.end()));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], Packet(Message(msg::ping{7})));
}

TEST_F(Handshake, AFailedChallengeWriteEndsTheLink) {
    challengeSent();
    connection->completeSends(1, NetworkError{NetworkError::Kind::other, "Broken pipe"});
    EXPECT_EQ(reasons, only(linkReason::handshakeWriteFailed));
}

// Ready is reported before the marker's write has completed, so a failure of that write has to end
// a link that already counts as connected.
TEST_F(Handshake, AFailedMarkerWriteEndsTheLinkAfterReady) {
    const Bytes challenge = challengeSent();
    connection->deliver(challenge::response(peer.key, challenge));
    EXPECT_EQ(readies, 1);
    // Sends complete in the order they were made, so this one leaves the marker as the next to
    // finish.
    connection->completeSends(1);  // the challenge
    connection->completeSends(1, NetworkError{NetworkError::Kind::other, "Broken pipe"});
    EXPECT_EQ(reasons, only(linkReason::handshakeWriteFailed));
    EXPECT_FALSE(link->connected());
}

TEST_F(Handshake, PacketsSentBeforeAuthorisationAreDroppedNotQueued) {
    challengeSent();
    link->sendPacket(Packet(Message(msg::notice{"early"})));
    EXPECT_EQ(connection->sends.size(), 1u);
    EXPECT_EQ(link->pending(), 0);
    // The early notice was dropped without ending the link, so the handshake can still be
    // completed, using the challenge as recorded by the connection.
    connection->deliver(challenge::response(peer.key, connection->sends[0].bytes));
    EXPECT_EQ(connection->sends.size(), 2u);  // the marker, no late notice
}

}  // namespace
}  // namespace tidewell::testing
