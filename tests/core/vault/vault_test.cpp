// The paired-device list: read all or nothing, written whole, store errors passed on.
#include <gtest/gtest.h>

#include "fakes/fake_secret_store.h"
#include "core/protocol/json_records.h"
#include "core/protocol/packet.h"
#include "core/vault/vault.h"

namespace tidewell::testing {
namespace {

// The pin is random, so two calls with equal arguments give different endpoints. Tests that
// compare must keep the list they wrote instead of building it again.
Endpoint device(std::string name, std::uint16_t port) {
    Endpoint e;
    e.name = std::move(name);
    e.host = "mac.local";
    e.port = port;
    e.pin = randomBytes(32);
    return e;
}

// Gives an empty string both for a missing item and for an item without bytes; use it where the
// expected text is not empty.
std::string storedText(const FakeSecretStore& store) {
    const Bytes* data = store.find(Vault::service, Vault::account);
    return data ? std::string(asText(*data)) : std::string();
}

// Plants the bytes directly under the vault's key without going through Vault::write, so a test
// can store text that write would not produce. The adds and updates counters stay as they are.
void storeText(FakeSecretStore& store, const std::string& text) {
    store.items[FakeSecretStore::key(Vault::service, Vault::account)] = Bytes(text.begin(), text.end());
}

TEST(Vault, NoItemReadsAsEmptyThenTheFirstWriteAddsAndLaterWritesUpdate) {
    FakeSecretStore store;
    EXPECT_TRUE(Vault::read(store).empty());
    const std::vector<Endpoint> list = {device("Phone", 50'001), device("Tablet", 50'002)};
    // A write tries an update first and adds only when there is no item. This one therefore counts
    // one update and one add; the next counts a second update and no further add.
    Vault::write(store, list);
    EXPECT_EQ(store.adds, 1);
    Vault::write(store, {list[1]});
    EXPECT_EQ(store.adds, 1);
    EXPECT_EQ(store.updates, 2);  // the first found nothing to update
    EXPECT_EQ(Vault::read(store), std::vector<Endpoint>{list[1]});
}

TEST(Vault, RecordsRoundTripFieldByFieldInOrder) {
    FakeSecretStore store;
    Endpoint vpn = device("Tablet", 60'000);
    vpn.vpn = "10.8.0.2";
    vpn.useVPN = true;
    const std::vector<Endpoint> list = {device("Phone", 50'001), vpn};
    Vault::write(store, list);
    EXPECT_EQ(Vault::read(store), list);
}

TEST(Vault, TheEmptyListIsStoredAsAnEmptyArray) {
    FakeSecretStore store;
    // Writes a device first so that the empty list has something to replace. The item must stay
    // and hold "[]" rather than keep the old record.
    Vault::write(store, {device("Phone", 50'001)});
    Vault::write(store, {});
    EXPECT_EQ(storedText(store), "[]");
    EXPECT_TRUE(Vault::read(store).empty());
}

// The spoiled record follows a valid one, so a reader that skipped bad entries would return
// "Phone" instead of throwing.
TEST(Vault, OneInvalidRecordRefusesTheWholeList) {
    struct Case {
        const char* name;
        std::function<void(Endpoint&)> spoil;
    };
    const std::vector<Case> cases = {
        {"31-byte key", [](Endpoint& e) { e.key.resize(31); }},
        {"empty pin", [](Endpoint& e) { e.pin.clear(); }},
        {"port 80", [](Endpoint& e) { e.port = 80; }},
        {"host with an underscore", [](Endpoint& e) { e.host = "mac_1.local"; }},
        {"name of spaces", [](Endpoint& e) { e.name = "   "; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecretStore store;
        Endpoint bad = device("Tablet", 50'002);
        c.spoil(bad);
        // A spoiled record is still well-formed JSON with all its fields. Decoding gets through
        // and the check of the values fails, hence PacketFailure here and CodingError in the next
        // test.
        storeText(store, toJson(std::vector<Endpoint>{device("Phone", 50'001), bad}));
        EXPECT_THROW(Vault::read(store), PacketFailure);
    }
}

TEST(Vault, DataThatIsNotAListOfCompleteRecordsFailsWithTheDecoderError) {
    const std::string complete = toJson(device("Phone", 50'001));
    std::string withoutUseVPN = complete;
    const auto at = withoutUseVPN.find("\"useVPN\"");
    ASSERT_NE(at, std::string::npos);
    // Swaps the whole member for another one, so the text stays valid JSON and lacks just useVPN.
    // This relies on toJson writing no space after the colon and on the flag being false by
    // default.
    withoutUseVPN.replace(at, std::string("\"useVPN\":false").size(), "\"x\":0");
    // The second text is a complete record but not inside an array, so it must fail although its
    // fields are all present.
    for (const std::string& text : {"[" + withoutUseVPN + "]", complete, std::string("not json"), std::string("")}) {
        SCOPED_TRACE(text);
        FakeSecretStore store;
        storeText(store, text);
        EXPECT_THROW(Vault::read(store), CodingError);
    }
}

TEST(Vault, StoreFailuresCarryTheirStatus) {
    struct Case {
        const char* name;
        std::function<void(FakeSecretStore&)> arrange;
        SecretStatus status;
    };
    const std::vector<Case> cases = {
        {"locked", [](FakeSecretStore& s) { s.lock(); }, SecretStatus::locked},
        {"denied", [](FakeSecretStore& s) { s.copyStatus = SecretStatus::denied; }, SecretStatus::denied},
        {"no data", [](FakeSecretStore& s) {
             // The item has to exist, because a store without one reads as an empty list. The copy
             // then reports success but hands over no data, and the error carries that success
             // status.
             storeText(s, "[]");
             s.copyWithoutData = true;
         }, SecretStatus::success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecretStore store;
        c.arrange(store);
        // EXPECT_THROW could not look at the status, so the error is caught by hand. ADD_FAILURE
        // covers a read that returns normally.
        try {
            Vault::read(store);
            ADD_FAILURE() << "read did not fail";
        } catch (const SecretStoreError& error) {
            EXPECT_EQ(error.status(), c.status);
        }
    }
}

TEST(Vault, AFailedWriteLeavesTheStoredListAsItWas) {
    FakeSecretStore store;
    const std::vector<Endpoint> list = {device("Phone", 50'001)};
    Vault::write(store, list);
    // Set after the first write, so the list is already stored when the update is refused.
    store.updateStatus = SecretStatus::locked;
    try {
        Vault::write(store, {});
        ADD_FAILURE() << "write did not fail";
    } catch (const SecretStoreError& error) {
        EXPECT_EQ(error.status(), SecretStatus::locked);
    }
    store.updateStatus.reset();
    EXPECT_EQ(Vault::read(store), list);
}

TEST(Vault, AFailedFirstAddIsReported) {
    FakeSecretStore store;
    // With an empty store the update finds nothing, so the write reaches the add, which is
    // refused. No partial item may remain.
    store.addStatus = SecretStatus::denied;
    EXPECT_THROW(Vault::write(store, {device("Phone", 50'001)}), SecretStoreError);
    EXPECT_TRUE(store.items.empty());
}

}  // namespace
}  // namespace tidewell::testing
