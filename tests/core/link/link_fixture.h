#pragma once
// A link on a fake connection and virtual time, with what it reported recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_loop.h"
#include "fakes/fake_network.h"
#include "core/link/challenge.h"
#include "core/link/link.h"

namespace tidewell::testing {

inline Bytes header(std::uint32_t length) {
    return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<std::string> only(std::string_view reason) { return {std::string(reason)}; }

// One link and its fake connection; a fresh one per case of a table.
class LinkHarness {
public:
    LinkHarness() {
        peer.name = "Phone";
        link = std::make_shared<Link>(connection, peer, loop);
        link->ready = [this] { ++readies; };
        link->receive = [this](Packet packet) { packets.push_back(std::move(packet)); };
        link->ended = [this](const std::string& reason) { reasons.push_back(reason); };
        link->start();
    }
    virtual ~LinkHarness() = default;

    // The TLS session is up and the host has written its challenge.
    Bytes challengeSent() {
        connection->becomeReady();
        EXPECT_EQ(connection->sends.size(), 1u);
        return connection->sends.at(0).bytes;
    }

    // The device answers the challenge with the pairing key; the link is authorised.
    void authorise() {
        const Bytes challenge = challengeSent();
        connection->deliver(challenge::response(peer.key, challenge));
        ASSERT_TRUE(link->connected());
        connection->completeAllSends();  // challenge and marker are in the kernel
    }


    FakeLoop loop;
    std::shared_ptr<FakeConnection> connection = std::make_shared<FakeConnection>();
    Endpoint peer;
    std::shared_ptr<Link> link;
    int readies = 0;
    std::vector<Packet> packets;
    std::vector<std::string> reasons;
};

class LinkTest : public ::testing::Test, public LinkHarness {};

}  // namespace tidewell::testing
