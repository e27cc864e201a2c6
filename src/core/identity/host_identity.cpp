/*
 * Builds a self-signed certificate around a P-256 key and derives the pin from the same key.
 * `load` fetches the key from the store, or generates and adds one, and hands it to the
 * constructor, which has `certificateFor` fill in and sign the certificate. Serial and validity
 * differ between constructions, but the pin depends on the public point alone and so lasts as long
 * as the stored key.
 */
#include "core/identity/host_identity.h"

#include <ctime>

#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/sha.h>

#include "core/identity/openssl_handles.h"

namespace tidewell {

namespace {

constexpr long validBefore = 3'600;          // not before: an hour ago, for skewed clocks
constexpr long validFor = 31'536'000;        // 365 days
constexpr std::size_t serialSize = 20;

// Reports the oldest queued OpenSSL error, then empties the queue so that leftovers are not blamed
// for a later failure.
[[noreturn]] void fail(const char* what) {
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    throw CertificateError(std::string(what) + ": " + text);
}

// Only for calls that return 1 on success; those that answer with a pointer or a length are
// checked where they are made.
void require(int ok, const char* what) {
    if (ok != 1) fail(what);
}

ossl::Name commonName() {
    ossl::Name name(X509_NAME_new());
    if (!name) fail("name");
    // V_ASN1_UTF8STRING (not MBSTRING_UTF8) so the library cannot pick PrintableString.
    const auto* text = reinterpret_cast<const unsigned char*>(HostIdentity::commonName.data());
    require(X509_NAME_add_entry_by_NID(name.get(), NID_commonName, V_ASN1_UTF8STRING, text,
                                       static_cast<int>(HostIdentity::commonName.size()), -1, 0),
            "common name");
    return name;
}

// `value` must be the OpenSSL struct that belongs to `nid`; the void pointer hides a mismatch from
// the compiler. The certificate stores its own copy of the extension, so the handle still frees
// this one.
void addExtension(X509* certificate, int nid, bool critical, void* value) {
    ossl::Extension extension(X509V3_EXT_i2d(nid, critical ? 1 : 0, value));
    if (!extension) fail("extension");
    require(X509_add_ext(certificate, extension.get(), -1), "extension");
}

void addExtensions(X509* certificate) {
    ossl::Constraints constraints(BASIC_CONSTRAINTS_new());
    if (!constraints) fail("basic constraints");
    constraints->ca = 0;
    addExtension(certificate, NID_basic_constraints, true, constraints.get());

    ossl::BitString usage(ASN1_BIT_STRING_new());
    if (!usage) fail("key usage");
    require(ASN1_BIT_STRING_set_bit(usage.get(), 0, 1), "key usage");  // digitalSignature
    addExtension(certificate, NID_key_usage, true, usage.get());

    EXTENDED_KEY_USAGE* purposes = sk_ASN1_OBJECT_new_null();
    if (!purposes || !sk_ASN1_OBJECT_push(purposes, OBJ_nid2obj(NID_server_auth))) {
        sk_ASN1_OBJECT_free(purposes);
        fail("extended key usage");
    }
    // The stack has no owning handle, so it is freed by hand on the throwing path as well as the
    // normal one.
    try {
        addExtension(certificate, NID_ext_key_usage, false, purposes);
    } catch (...) {
        sk_ASN1_OBJECT_free(purposes);
        throw;
    }
    sk_ASN1_OBJECT_free(purposes);  // the object is static; only the stack is ours
}

Bytes certificateFor(const SigningKey& key) {
    ossl::Certificate certificate(X509_new());
    if (!certificate) fail("certificate");
    require(X509_set_version(certificate.get(), 2), "version");  // v3

    const Bytes serialBytes = randomBytes(serialSize);
    ossl::Bignum serialNumber(BN_bin2bn(serialBytes.data(), static_cast<int>(serialBytes.size()), nullptr));
    if (!serialNumber) fail("serial number");
    ossl::Integer serial(BN_to_ASN1_INTEGER(serialNumber.get(), nullptr));
    if (!serial) fail("serial number");
    require(X509_set_serialNumber(certificate.get(), serial.get()), "serial number");

    const ossl::Name name = commonName();
    require(X509_set_issuer_name(certificate.get(), name.get()), "issuer");
    require(X509_set_subject_name(certificate.get(), name.get()), "subject");

    // The null time means the current clock: a certificate made at 12:00 is valid from 11:00 until
    // 365 days after 12:00.
    if (!X509_time_adj_ex(X509_getm_notBefore(certificate.get()), 0, -validBefore, nullptr) ||
        !X509_time_adj_ex(X509_getm_notAfter(certificate.get()), 0, validFor, nullptr)) {
        fail("validity");
    }
    require(X509_set_pubkey(certificate.get(), key.get()), "public key");
    addExtensions(certificate.get());
    // Signing comes last because the signature covers the fields set above. Success is the
    // signature's length, not 1, so `require` does not fit.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) fail("signature");

    // Starting from null makes the encoder allocate the buffer, which then has to go back through
    // OPENSSL_free.
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate.get(), &der);
    if (length <= 0) fail("DER encoding");
    Bytes out(der, der + length);
    OPENSSL_free(der);
    return out;
}

}  // namespace

HostIdentity::HostIdentity(const SigningKey& key) {
    auto tls = std::make_shared<TlsIdentity>();
    tls->certificateDer = certificateFor(key);
    tls->privateKeyDer = key.privateKeyDer();
    identity = std::move(tls);
    const Bytes point = key.publicPoint();
    pin.resize(SHA256_DIGEST_LENGTH);
    SHA256(point.data(), point.size(), pin.data());
}

HostIdentity HostIdentity::load(SecretStore& store) {
    const SecretStore::Copy stored = store.copy(service, account);
    // Only a definite `notFound` leads to a new key. Other failures throw, since replacing a key
    // that is merely out of reach would change the pin that paired devices remember.
    if (stored.status == SecretStatus::notFound) {
        const SigningKey key = SigningKey::generate();
        if (store.add(service, account, key.raw()) != SecretStatus::success) throw IdentityFailure();
        return HostIdentity(key);
    }
    if (stored.status != SecretStatus::success || !stored.data) throw IdentityFailure();
    return HostIdentity(SigningKey::fromRaw(*stored.data));
}

}  // namespace tidewell
