// Host Link and device client against each other over real TLS 1.3 on loopback.
#include "tls_fixture.h"

#include <openssl/hmac.h>

#include <thread>

namespace tidewell::testing {
namespace {

using device::DeviceError;
using device::DeviceLink;

// HMAC-SHA256, as the device answers the host's challenge. Its digest has a fixed 32 bytes, which
// is why `out` can be sized beforehand and `length` is not looked at.
Bytes hmac(const Bytes& key, const Bytes& data) {
    Bytes out(32);
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(), &length);
    return out;
}

TEST_F(TlsLinkTest, TheRightKeyIsAuthorisedAndPacketsFlowBothWays) {
    // The link is handed back out of the device thread so that it outlives that thread. Were it
    // dropped there, the connection could close before the rest of the test ran.
    auto device = onDevice([this] {
        auto link = DeviceLink::open(target());
        link->send(Packet(Message(msg::ping{42})));
        return link;
    });
    ASSERT_TRUE(spinUntil([this] { return received.size() == 1; }));
    EXPECT_EQ(authorised, 1);
    EXPECT_EQ(received[0], Packet(Message(msg::ping{42})));

    links.at(0)->sendPacket(Packet(Message(msg::pong{42})));
    // A large frame right behind a small message: the device has to find the border between them
    // and put the 200,000 bytes together again.
    links.at(0)->sendPacket(Packet(Frame{Bytes(200'000, 0x48)}));
    auto got = onDevice([&] {
        std::vector<Packet> packets;
        while (packets.size() < 2) {
            // A wait that brings nothing ends the loop, so a missing packet fails the size check
            // below instead of hanging the test.
            if (auto p = device->receive(std::chrono::seconds(5))) packets.push_back(*p); else break;
        }
        return packets;
    });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Packet(Message(msg::pong{42})));
    EXPECT_EQ(got[1], Packet(Frame{Bytes(200'000, 0x48)}));
    EXPECT_TRUE(spinUntil([this] { return links.at(0)->pending() == 0; }));
    EXPECT_TRUE(reasons.empty());
}

TEST_F(TlsLinkTest, ThePacketsLargerThanTheReadBufferArriveWholeAndInOrder) {
    // Bodies far beyond the socket's bounded read buffer, the largest accepted among them.
    const std::vector<Packet> packets = {Packet(Frame{Bytes(524'287, 0xA5)}), Packet(Message(msg::ping{1})),
                                         Packet(Frame{Bytes(300'000, 0x5A)})};
    auto device = onDevice([this, packets] {
        auto link = DeviceLink::open(target());
        for (const Packet& packet : packets) link->send(packet);
        return link;
    });
    // A reason also ends the wait: if the link breaks, the test fails at once and the comparison
    // shows what had arrived by then.
    ASSERT_TRUE(spinUntil([this] { return received.size() == 3 || !reasons.empty(); }));
    EXPECT_EQ(received, packets);
    EXPECT_TRUE(reasons.empty());
}

TEST_F(TlsLinkTest, AnotherKeyOrAnotherPinIsRefusedOnBothSides) {
    struct Case {
        const char* name;
        std::function<void(device::Target&)> spoil;
        DeviceError::Kind device;
        std::string_view host;
    };
    // Each case changes one field of a target that would otherwise be accepted. The wrong pin
    // fails in the TLS handshake, so the host reports tlsFailed; the wrong key gets past the
    // handshake and is refused by the host for its response.
    const std::vector<Case> cases = {
        {"another key", [](device::Target& t) { t.key = randomBytes(32); }, DeviceError::Kind::keyRefused,
         linkReason::unrecognizedDevice},
        {"another pin", [](device::Target& t) { t.pin = randomBytes(32); }, DeviceError::Kind::pinRefused,
         linkReason::tlsFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's listener and its list. Without clearing it, `reasons[0]`
        // would still be the first case's in the second round.
        reasons.clear();
        device::Target spoilt = target();
        c.spoil(spoilt);
        const auto kind = onDevice([spoilt]() -> std::optional<DeviceError::Kind> {
            try {
                DeviceLink::open(spoilt);
            } catch (const DeviceError& error) {
                return error.kind();
            }
            // An empty result means that the link opened. It equals no error kind, so the check
            // below fails.
            return std::nullopt;
        });
        EXPECT_EQ(kind, c.device);
        ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }));
        EXPECT_EQ(reasons[0], c.host);
    }
    EXPECT_EQ(authorised, 0);
}

TEST_F(TlsLinkTest, AResponseOverAnotherChallengeIsRefused) {
    const bool markerCame = onDevice([this] {
        auto link = DeviceLink::connectTls(target(), std::chrono::seconds(5));
        link->readExact(32);
        // The right key over bytes other than the challenge just read: knowing the key is not
        // enough, the response has to belong to this connection.
        link->sendRaw(hmac(peer.key, randomBytes(32)));
        try {
            link->readExact(1);
            return true;
        } catch (const DeviceError&) {
            return false;
        }
    });
    EXPECT_FALSE(markerCame);
    ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }));
    EXPECT_EQ(reasons[0], linkReason::unrecognizedDevice);
}

TEST_F(TlsLinkTest, ThirtyOneBytesThenCloseEndsTheLinkAtOnce) {
    onDevice([this] {
        auto link = DeviceLink::connectTls(target(), std::chrono::seconds(5));
        link->readExact(32);
        // One byte short of the 32-byte response. The closed write side then tells the host that
        // the last byte will not come.
        link->sendRaw(Bytes(31, 0x55));
        link->closeWrite();
        return 0;
    });
    // Well before the 12-second timeout, and with the read failure's reason, not the timeout's.
    ASSERT_TRUE(spinUntil([this] { return !reasons.empty(); }, 8'000));
    EXPECT_EQ(reasons[0], linkReason::responseIncomplete);
}

TEST_F(TlsLinkTest, TheThirtyThirdByteStartsTheFirstPacketHeader) {
    const Bytes packet = Packet(Message(msg::ping{33})).bytes();
    auto device = onDevice([this, packet] {
        auto link = DeviceLink::connectTls(target(), std::chrono::seconds(5));
        Bytes response = hmac(peer.key, link->readExact(32));
        // 33 bytes go out in one write: 32 of response and the packet's first. The host must keep
        // the extra byte for the packet parser and not drop it or count it as response.
        response.push_back(packet[0]);
        link->sendRaw(response);
        // The marker is awaited before the rest of the packet is sent, which shows that the host
        // authorises on the 32 bytes alone.
        const Bytes marker = link->readExact(1);
        link->sendRaw(Bytes(packet.begin() + 1, packet.end()));
        return std::make_pair(std::move(link), marker);
    });
    EXPECT_EQ(device.second, Bytes{0x01});
    ASSERT_TRUE(spinUntil([this] { return received.size() == 1; }));
    EXPECT_EQ(received[0], Packet(Message(msg::ping{33})));
}

TEST_F(TlsLinkTest, ReadArrivedTakesInWhatCameWhileTheMainThreadWasHeldUp) {
    auto device = onDevice([this] { return DeviceLink::open(target()); });
    ASSERT_TRUE(spinUntil([this] { return authorised == 1; }));
    // The event loop does not turn from here on: nothing is read but by readArrived().
    constexpr std::uint64_t count = 300;  // more than the read buffer holds at once
    // Sent straight from the main thread and not through onDevice(), which would turn the event
    // loop and let the link read in the ordinary way. The texts alone come to 300 x 400 = 120,000
    // bytes.
    for (std::uint64_t i = 1; i <= count; ++i) device->send(Packet(Message(msg::type{std::string(400, 'x')})));
    device->send(Packet(Message(msg::ping{count})));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    links.at(0)->readArrived();
    // One call has to deliver everything: 300 texts and the closing ping, 301 packets.
    ASSERT_EQ(received.size(), count + 1);
    EXPECT_EQ(received.back(), Packet(Message(msg::ping{count})));
    EXPECT_TRUE(reasons.empty());
    // The link reads on as ever afterwards.
    device->send(Packet(Message(msg::ping{count + 1})));
    EXPECT_TRUE(spinUntil([this] { return received.size() == count + 2; }));
}

TEST_F(TlsLinkTest, FinishDeliversTheGoodbyeEvenWhenTheOwnerDropsTheLink) {
    // Makes the fixture's `ended` handler erase the link from `links`, so the owner's reference
    // goes while finish() is still running. The goodbye must reach the device all the same.
    dropOnEnd = true;
    auto device = onDevice([this] { return DeviceLink::open(target()); });
    ASSERT_TRUE(spinUntil([this] { return authorised == 1; }));
    links.at(0)->finish("The Mac ended this session.");
    EXPECT_TRUE(links.empty());
    auto result = onDevice([&] {
        std::vector<Packet> packets;
        try {
            while (auto p = device->receive(std::chrono::seconds(5))) packets.push_back(*p);
        } catch (const DeviceError& error) {
            // Only an error of kind `closed` counts as the proper end. A receive() that returns
            // nothing leaves the loop and gives false.
            return std::make_pair(packets, error.kind() == DeviceError::Kind::closed);
        }
        return std::make_pair(packets, false);
    });
    ASSERT_EQ(result.first.size(), 1u);
    EXPECT_EQ(result.first[0], Packet(Message(msg::goodbye{"The Mac ended this session."})));
    EXPECT_TRUE(result.second) << "the connection was not closed after the goodbye";
}

}  // namespace
}  // namespace tidewell::testing
