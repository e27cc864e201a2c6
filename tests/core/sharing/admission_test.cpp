// The places for connections that have not said what they want yet: at most 8 in all and 2 per
// remote address, the oldest link of a full address making way for a newcomer, and a flood
// from a few addresses that never keeps a device on another address out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sharing/admission.h"
#include "core/sharing/harness.h"

namespace tidewell::testing {
namespace {

TEST(Admission, FairShareOfThePendingPlaces) {
    struct Case {
        const char* name;
        std::vector<std::string> held;  // addresses of the pending links, oldest first
        std::string newcomer;
        bool admit;
        int evicted;  // index into held, or -1
    };
    const std::vector<Case> cases = {
        {"room and a first link", {}, "a", true, -1},
        {"room and a second link from one address", {"a"}, "a", true, -1},
        {"a third from one address, with room", {"a", "a", "b"}, "a", false, -1},
        {"full of single links", {"a", "b", "c", "d", "e", "f", "g", "h"}, "i", false, -1},
        {"full, the oldest of a doubled address goes",
         {"a", "b", "c", "c", "b", "d", "e", "f"}, "g", true, 1},
        {"full, a newcomer whose address holds one",
         {"a", "b", "b", "c", "d", "e", "f", "g"}, "a", true, 1},
        {"full, a newcomer whose address holds two",
         {"a", "a", "b", "b", "c", "c", "d", "d"}, "a", false, -1},
        {"full of pairs, a new address", {"a", "a", "b", "b", "c", "c", "d", "d"}, "e", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Admission admission(8, 2);
        std::vector<Uuid> keys;
        for (const auto& address : c.held) {
            keys.push_back(Uuid::random());
            admission.add(keys.back(), address);
        }
        const Admission::Verdict verdict = admission.consider(c.newcomer);
        EXPECT_EQ(verdict.admit, c.admit);
        if (c.evicted < 0) {
            EXPECT_FALSE(verdict.evict);
        } else {
            ASSERT_TRUE(verdict.evict);
            EXPECT_EQ(*verdict.evict, keys.at(static_cast<std::size_t>(c.evicted)));
        }
    }
}

TEST(Admission, APlaceGivenBackCanBeTakenAgain) {
    Admission admission(8, 2);
    const Uuid first = Uuid::random();
    admission.add(first, "a");
    admission.add(Uuid::random(), "a");
    EXPECT_FALSE(admission.consider("a").admit);
    admission.remove(first);
    EXPECT_TRUE(admission.consider("a").admit);
    EXPECT_EQ(admission.size(), 1u);
}

TEST(SharingAdmission, ANewcomerEvictsTheOldestLinkOfAFullAddressAndAThirdIsRefused) {
    Harness h;
    h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    auto listener = h.network.listenerOn(50'001);
    listener->connect("10.0.0.1");
    listener->connect("10.0.0.1");
    auto third = listener->connect("10.0.0.1");
    EXPECT_EQ(third->cancels, 1) << "a third pending link from one address is refused at once";
    EXPECT_EQ(sharing.pendingCount(), 2u);
    for (int i = 2; i <= 7; ++i) listener->connect("10.0.0." + std::to_string(i));
    ASSERT_EQ(sharing.pendingCount(), 8u);
    const std::size_t made = h.links.size();
    auto oldest = h.links.at(0);

    auto newcomer = listener->connect("10.0.0.9");
    EXPECT_EQ(newcomer->cancels, 0);
    ASSERT_EQ(h.links.size(), made + 1);
    EXPECT_EQ(oldest->closedWith, text::disconnected);
    EXPECT_FALSE(h.links.at(1)->closed);
    EXPECT_EQ(sharing.pendingCount(), 8u);

    // Every address now holds one place: the next one is refused as before.
    auto refused = listener->connect("10.0.0.10");
    EXPECT_EQ(refused->cancels, 1);
    EXPECT_EQ(h.links.size(), made + 1);
}

TEST(SharingAdmission, AFloodFromFewAddressesNeverKeepsTheDeviceOut) {
    Harness h;
    const Endpoint phone = h.paired("Phone", 50'001);
    Sharing& sharing = h.started();
    auto listener = h.network.listenerOn(50'001);
    // Four addresses reconnect as fast as they are let in and never speak.
    for (int round = 0; round < 50; ++round) {
        for (int a = 2; a <= 5; ++a) listener->connect("127.0.0." + std::to_string(a));
    }
    ASSERT_EQ(sharing.pendingCount(), 8u);
    auto device = listener->connect("127.0.0.1");
    ASSERT_EQ(device->cancels, 0);
    h.links.back()->deliver(msg::hello{2});
    h.loop.drain();
    ASSERT_TRUE(sharing.active());
    EXPECT_EQ(sharing.active()->id, phone.id);
}

}  // namespace
}  // namespace tidewell::testing
