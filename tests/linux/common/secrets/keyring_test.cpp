// The identity, the vault and the store itself on a real Secret Service (gnome-keyring), each
// test in a collection of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "core/identity/host_identity.h"
#include "private_collection.h"
#include "core/protocol/json_records.h"
#include "core/protocol/packet.h"
#include "linux/common/secrets/libsecret_store.h"
#include "core/vault/vault.h"

namespace tidewell::testing {
namespace {

// Runs the host identity, the vault and the raw store operations against a live Secret Service.
// SetUp gives each fixture test a fresh PrivateCollection and a LibsecretStore bound to its path,
// so item counts start at zero and a lock affects that test alone. Results are checked through
// store statuses, the collection's item count and the exceptions that HostIdentity and Vault
// raise. The last test works without the fixture on the default collection and removes its own
// item with deleteItems.
class Keyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_KEYRING")) GTEST_SKIP() << "no unlocked gnome-keyring (TIDEWELL_TEST_KEYRING unset)";
        collection = std::make_unique<PrivateCollection>();
        ASSERT_TRUE(collection->ok()) << "could not create a private collection";
        store = std::make_unique<common::LibsecretStore>(collection->path());
    }

    std::unique_ptr<PrivateCollection> collection;
    // Declared after the collection, so it is destroyed first, while the collection it points at
    // still exists.
    std::unique_ptr<common::LibsecretStore> store;
};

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
    EXPECT_EQ(stored.data->size(), 32u);

    const HostIdentity second = HostIdentity::load(*store);
    EXPECT_EQ(collection->items(), 1);
    // The pin has to stay the same across loads of the stored item, while the certificate differs
    // each time.
    EXPECT_EQ(second.pin, first.pin);
    EXPECT_NE(second.identity->certificateDer, first.identity->certificateDer);
}

TEST_F(Keyring, ALockedCollectionIsUnavailableAndNothingIsAdded) {
    ASSERT_TRUE(collection->lock());
    // Locked must stay distinct from notFound: a load that took it for a missing item would go on
    // to make a new identity.
    EXPECT_EQ(store->copy(HostIdentity::service, HostIdentity::account).status, SecretStatus::locked);
    EXPECT_THROW(HostIdentity::load(*store), IdentityFailure);
    EXPECT_EQ(store->add("org.tidewell.host.test", "probe", Bytes{1}), SecretStatus::locked);
    try {
        Vault::read(*store);
        ADD_FAILURE() << "a locked vault read as a list";
    } catch (const SecretStoreError& error) {
        EXPECT_EQ(error.status(), SecretStatus::locked);
    }
    // The count is read only after unlocking; zero then shows that neither the load nor the add
    // left an item behind.
    ASSERT_TRUE(collection->unlock());
    EXPECT_EQ(collection->items(), 0);
}

TEST_F(Keyring, VaultRoundTripAndItsAllOrNothingRefusal) {
    EXPECT_TRUE(Vault::read(*store).empty());
    const std::vector<Endpoint> list = {device("Phone"), device("Tablet")};
    Vault::write(*store, list);
    Vault::write(*store, list);  // an update, not a second item
    EXPECT_EQ(collection->items(), 1);
    EXPECT_EQ(Vault::read(*store), list);

    Endpoint bad = device("Watch");
    bad.key.resize(31);
    const std::string json = toJson(std::vector<Endpoint>{list[0], bad});
    // Written straight through the store, past Vault::write, so the read alone has to refuse the
    // list. The first record is valid, and the 31-byte key in the second is enough to reject both.
    ASSERT_EQ(store->update(Vault::service, Vault::account, Bytes(json.begin(), json.end())), SecretStatus::success);
    EXPECT_THROW(Vault::read(*store), PacketFailure);
}

TEST_F(Keyring, ItemStatusesAndBinarySecrets) {
    // Zero bytes, a newline and bytes that are not valid UTF-8: handled as a C string, this secret
    // would end before its first byte.
    const Bytes binary = {0x00, 0xFF, 0x00, 0x80, 0x0A};
    EXPECT_EQ(store->copy("org.tidewell.host.test", "binary").status, SecretStatus::notFound);
    EXPECT_EQ(store->update("org.tidewell.host.test", "binary", binary), SecretStatus::notFound);
    EXPECT_EQ(store->add("org.tidewell.host.test", "binary", binary), SecretStatus::success);
    EXPECT_EQ(store->add("org.tidewell.host.test", "binary", Bytes{1}), SecretStatus::duplicate);
    EXPECT_EQ(store->copy("org.tidewell.host.test", "binary").data, binary);
    EXPECT_EQ(store->copy("org.tidewell.host.test", "other").status, SecretStatus::notFound);
}

// Deletes the items of this service and account wherever they are; how many went.
int deleteItems(const std::string& service, const std::string& account) {
    SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    if (!secrets) return -1;
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    // The table has no free functions and only borrows these pointers, so both strings must
    // outlive it.
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    GList* items = secret_service_search_sync(secrets, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
    int deleted = 0;
    for (GList* at = items; at; at = at->next) {
        if (secret_item_delete_sync(SECRET_ITEM(at->data), nullptr, nullptr)) ++deleted;
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(secrets);
    return deleted;
}

// The default collection is not private to this test, so the process id in the service name keeps
// the item apart. After the add, the checks are EXPECT rather than ASSERT, so a failed one still
// reaches deleteItems.
TEST(KeyringDefault, TheLoginCollectionIsReachedThroughTheDefaultAlias) {
    if (!std::getenv("TIDEWELL_TEST_KEYRING")) GTEST_SKIP() << "no unlocked gnome-keyring (TIDEWELL_TEST_KEYRING unset)";
    common::LibsecretStore store;  // "default", as the host uses it
    const std::string service = "org.tidewell.host.test." + std::to_string(::getpid());
    ASSERT_EQ(store.add(service, "probe", Bytes{7, 0, 7}), SecretStatus::success);
    EXPECT_EQ(store.copy(service, "probe").data, (Bytes{7, 0, 7}));
    EXPECT_EQ(store.update(service, "probe", Bytes{8}), SecretStatus::success);
    EXPECT_EQ(store.copy(service, "probe").data, Bytes{8});
    EXPECT_EQ(deleteItems(service, "probe"), 1);
    EXPECT_EQ(store.copy(service, "probe").status, SecretStatus::notFound);
}

}  // namespace
}  // namespace tidewell::testing
