// The identity, the vault and the store itself on a real Secret Service (gnome-keyring), each
// test in a collection of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "identity/host_identity.h"
#include "private_collection.h"
#include "protocol/json_records.h"
#include "protocol/packet.h"
#include "secrets/libsecret_store.h"
#include "vault/vault.h"

namespace tidewell::testing {
namespace {

// Skips when the environment has no test keyring; otherwise builds the collection first, since the
// store is bound to its path.
class Keyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_KEYRING")) GTEST_SKIP() << "no unlocked gnome-keyring (TIDEWELL_TEST_KEYRING unset)";
        collection = std::make_unique<PrivateCollection>();
        ASSERT_TRUE(collection->ok()) << "could not create a private collection";
        store = std::make_unique<LibsecretStore>(collection->path());
    }

    std::unique_ptr<PrivateCollection> collection;
    // Declared after the collection, so it is destroyed before it.
    std::unique_ptr<LibsecretStore> store;
};

// The random pin makes every call's result distinct, so a list read back in the wrong order would
// not compare equal.
Endpoint device(std::string name) {
    Endpoint e;
    e.name = std::move(name);
    e.host = "mac.local";
    e.port = 50'001;
    e.pin = randomBytes(32);
    return e;
}

TEST_F(Keyring, FirstLoadAddsOneItemAndTheSecondGivesTheSamePinWithANewSerial) {
    const HostIdentity first = HostIdentity::load(*store);
    EXPECT_EQ(collection->items(), 1);
    const auto stored = store->copy(HostIdentity::service, HostIdentity::account);
    ASSERT_EQ(stored.status, SecretStatus::success);
    // What is kept is 32 bytes; the certificate is not stored with it.
    EXPECT_EQ(stored.data->size(), 32u);

    const HostIdentity second = HostIdentity::load(*store);
    EXPECT_EQ(collection->items(), 1);
    EXPECT_EQ(second.pin, first.pin);
    // The certificate differs between loads while the pin stays, so the pin cannot be a hash of
    // the whole certificate. Peers that remember the pin still match after a restart.
    EXPECT_NE(second.identity->certificateDer, first.identity->certificateDer);
}

TEST_F(Keyring, ALockedCollectionIsUnavailableAndNothingIsAdded) {
    ASSERT_TRUE(collection->lock());
    // A locked collection must be told apart from a missing item: an answer of notFound is what
    // leads a first load to add a new identity.
    EXPECT_EQ(store->copy(HostIdentity::service, HostIdentity::account).status, SecretStatus::locked);
    EXPECT_THROW(HostIdentity::load(*store), IdentityFailure);
    EXPECT_EQ(store->add("org.tidewell.host.test", "probe", Bytes{1}), SecretStatus::locked);
    // Caught by hand instead of with EXPECT_THROW because the status inside the error is checked
    // too.
    try {
        Vault::read(*store);
        ADD_FAILURE() << "a locked vault read as a list";
    } catch (const SecretStoreError& error) {
        EXPECT_EQ(error.status(), SecretStatus::locked);
    }
    ASSERT_TRUE(collection->unlock());
    // Zero items shows that neither the failed load nor the refused add left anything behind.
    EXPECT_EQ(collection->items(), 0);
}

TEST_F(Keyring, VaultRoundTripAndItsAllOrNothingRefusal) {
    // A vault that was never written reads as an empty list, not as an error.
    EXPECT_TRUE(Vault::read(*store).empty());
    const std::vector<Endpoint> list = {device("Phone"), device("Tablet")};
    Vault::write(*store, list);
    Vault::write(*store, list);  // an update, not a second item
    EXPECT_EQ(collection->items(), 1);
    EXPECT_EQ(Vault::read(*store), list);

    Endpoint bad = device("Watch");
    bad.key.resize(31);
    const std::string json = toJson(std::vector<Endpoint>{list[0], bad});
    // Written through the store directly, so that it is the reading side that meets the 31-byte
    // key.
    ASSERT_EQ(store->update(Vault::service, Vault::account, Bytes(json.begin(), json.end())), SecretStatus::success);
    // The first entry is valid, yet the read throws instead of returning a shortened list.
    EXPECT_THROW(Vault::read(*store), PacketFailure);
}

TEST_F(Keyring, ItemStatusesAndBinarySecrets) {
    // Zero bytes, one of them leading, and bytes that are not valid UTF-8: handling the secret as
    // a C string or as text would damage it.
    const Bytes binary = {0x00, 0xFF, 0x00, 0x80, 0x0A};
    EXPECT_EQ(store->copy("org.tidewell.host.test", "binary").status, SecretStatus::notFound);
    EXPECT_EQ(store->update("org.tidewell.host.test", "binary", binary), SecretStatus::notFound);
    EXPECT_EQ(store->add("org.tidewell.host.test", "binary", binary), SecretStatus::success);
    EXPECT_EQ(store->add("org.tidewell.host.test", "binary", Bytes{1}), SecretStatus::duplicate);
    // Still the first value, so the duplicate add changed nothing.
    EXPECT_EQ(store->copy("org.tidewell.host.test", "binary").data, binary);
    EXPECT_EQ(store->copy("org.tidewell.host.test", "other").status, SecretStatus::notFound);
}

}  // namespace
}  // namespace tidewell::testing
