// The host identity: the stored key, the certificate element by element, the pin, failures.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "certificate_view.h"
#include "fakes/fake_secret_store.h"
#include "core/identity/host_identity.h"

namespace tidewell::testing {
namespace {

Bytes sha256(const Bytes& data) {
    Bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(data.data(), data.size(), digest.data());
    return digest;
}

TEST(HostIdentityLoad, FirstLoadAddsOneItemAndTheSecondReusesIt) {
    FakeSecretStore store;
    const HostIdentity first = HostIdentity::load(store);
    ASSERT_EQ(store.adds, 1);
    const Bytes* stored = store.find("org.tidewell.host.host.tls", "signing-key");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->size(), 32u);

    const HostIdentity second = HostIdentity::load(store);
    EXPECT_EQ(store.adds, 1);
    EXPECT_EQ(store.updates, 0);
    EXPECT_EQ(second.pin, first.pin);
    EXPECT_EQ(first.pin.size(), 32u);
    auto a = parse(first.identity->certificateDer), b = parse(second.identity->certificateDer);
    ASSERT_TRUE(a && b);
    EXPECT_NE(ASN1_INTEGER_cmp(X509_get0_serialNumber(a.get()), X509_get0_serialNumber(b.get())), 0);
}

TEST(HostIdentityLoad, EveryFailureOfTheStoreOrTheKey) {
    enum class Expect { unavailable, keyError };
    struct Case {
        const char* name;
        std::function<void(FakeSecretStore&)> arrange;
        Expect expect;
    };
    auto storeBytes = [](Bytes bytes) {
        return [bytes](FakeSecretStore& store) {
            store.items[FakeSecretStore::key(HostIdentity::service, HostIdentity::account)] = bytes;
        };
    };
    // The order n of P-256: not a valid scalar, nor is zero.
    const Bytes order = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17, 0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};
    const std::vector<Case> cases = {
        {"locked", [](FakeSecretStore& s) { s.copyStatus = SecretStatus::locked; }, Expect::unavailable},
        {"denied", [](FakeSecretStore& s) { s.copyStatus = SecretStatus::denied; }, Expect::unavailable},
        {"no store", [](FakeSecretStore& s) { s.copyStatus = SecretStatus::unavailable; }, Expect::unavailable},
        {"success without data",
         [&](FakeSecretStore& s) {
             storeBytes(randomBytes(32))(s);
             s.copyWithoutData = true;
         },
         Expect::unavailable},
        {"add refused", [](FakeSecretStore& s) { s.addStatus = SecretStatus::failed; }, Expect::unavailable},
        {"31 bytes stored", storeBytes(Bytes(31, 7)), Expect::keyError},
        {"33 bytes stored", storeBytes(Bytes(33, 7)), Expect::keyError},
        {"zero scalar", storeBytes(Bytes(32, 0)), Expect::keyError},
        {"scalar equal to the order", storeBytes(order), Expect::keyError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecretStore store;
        c.arrange(store);
        const std::size_t itemsBefore = store.items.size();
        if (c.expect == Expect::unavailable) {
            EXPECT_THROW(HostIdentity::load(store), IdentityFailure);
        } else {
            EXPECT_THROW(HostIdentity::load(store), KeyError);
        }
        EXPECT_EQ(store.items.size(), itemsBefore);  // nothing added
    }
}

TEST(HostIdentityLoad, ALockedStoreIsNeverWritten) {
    FakeSecretStore store;
    store.lock();
    EXPECT_THROW(HostIdentity::load(store), IdentityFailure);
    EXPECT_EQ(store.adds, 0);
    EXPECT_EQ(store.updates, 0);
}

TEST(SigningKey, RawScalarRoundTripsToTheSameKey) {
    const SigningKey key = SigningKey::generate();
    const SigningKey again = SigningKey::fromRaw(key.raw());
    EXPECT_EQ(again.publicPoint(), key.publicPoint());
    EXPECT_EQ(HostIdentity(again).pin, HostIdentity(key).pin);
}

TEST(SigningKey, GeneratedKeysHaveTheCompactRepresentation) {
    const Bytes p = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    BIGNUM* prime = BN_bin2bn(p.data(), 32, nullptr);
    for (int i = 0; i < 40; ++i) {
        const Bytes point = SigningKey::generate().publicPoint();
        ASSERT_EQ(point.size(), 65u);
        ASSERT_EQ(point[0], 0x04);
        BIGNUM* y = BN_bin2bn(point.data() + 33, 32, nullptr);
        BIGNUM* flipped = BN_new();
        BN_sub(flipped, prime, y);
        EXPECT_LE(BN_cmp(y, flipped), 0) << "key " << i;
        BN_free(y);
        BN_free(flipped);
    }
    BN_free(prime);
}

TEST(HostIdentityCertificate, IsTheSelfSignedV3CertificateOfTheKey) {
    const SigningKey key = SigningKey::generate();
    const HostIdentity identity(key);
    EXPECT_EQ(identity.pin, sha256(key.publicPoint()));

    auto certificate = parse(identity.identity->certificateDer);
    ASSERT_TRUE(certificate);
    EXPECT_EQ(X509_get_version(certificate.get()), 2);  // v3

    // Name: one RDN with one common name, as a UTF8String; issuer equals subject.
    const X509_NAME* subject = X509_get_subject_name(certificate.get());
    ASSERT_EQ(X509_NAME_entry_count(subject), 1);
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(subject, 0);
    EXPECT_EQ(OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)), NID_commonName);
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
    EXPECT_EQ(ASN1_STRING_type(value), V_ASN1_UTF8STRING);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value)),
              "Tidewell Host");
    EXPECT_EQ(X509_NAME_cmp(subject, X509_get_issuer_name(certificate.get())), 0);

    // Validity: an hour back, 365 days ahead (a few seconds of slack for the test itself).
    EXPECT_NEAR(secondsFromNow(X509_get0_notBefore(certificate.get())), -3'600, 5);
    EXPECT_NEAR(secondsFromNow(X509_get0_notAfter(certificate.get())), 31'536'000, 5);

    // Key: the P-256 key itself; signature: ecdsa-with-SHA256 that verifies with it.
    EVP_PKEY* publicKey = X509_get0_pubkey(certificate.get());
    ASSERT_NE(publicKey, nullptr);
    EXPECT_EQ(EVP_PKEY_id(publicKey), EVP_PKEY_EC);
    EXPECT_EQ(EVP_PKEY_cmp(publicKey, key.get()), 1);
    EXPECT_EQ(X509_get_signature_nid(certificate.get()), NID_ecdsa_with_SHA256);
    EXPECT_EQ(X509_verify(certificate.get(), publicKey), 1);

    // Extensions in order, with their criticality and contents.
    ASSERT_EQ(X509_get_ext_count(certificate.get()), 3);
    const int nids[] = {NID_basic_constraints, NID_key_usage, NID_ext_key_usage};
    const int critical[] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        X509_EXTENSION* extension = X509_get_ext(certificate.get(), i);
        EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(extension)), nids[i]) << i;
        EXPECT_EQ(X509_EXTENSION_get_critical(extension), critical[i]) << i;
    }
    EXPECT_EQ(X509_get_extension_flags(certificate.get()) & EXFLAG_CA, 0u);
    EXPECT_EQ(X509_get_key_usage(certificate.get()), static_cast<std::uint32_t>(KU_DIGITAL_SIGNATURE));
    EXPECT_EQ(X509_get_extended_key_usage(certificate.get()), static_cast<std::uint32_t>(XKU_SSL_SERVER));
}

TEST(HostIdentityCertificate, SerialIsAlwaysAPositiveIntegerOfAtMost21Bytes) {
    const SigningKey key = SigningKey::generate();
    for (int i = 0; i < 64; ++i) {
        auto certificate = parse(HostIdentity(key).identity->certificateDer);
        ASSERT_TRUE(certificate);
        const Bytes content = serialContent(certificate.get());
        ASSERT_FALSE(content.empty());
        EXPECT_LE(content.size(), 21u);
        EXPECT_EQ(content[0] & 0x80, 0) << "negative";
        if (content.size() > 1) {
            EXPECT_FALSE(content[0] == 0 && (content[1] & 0x80) == 0) << "not minimal";
        }
    }
}

}  // namespace
}  // namespace tidewell::testing
