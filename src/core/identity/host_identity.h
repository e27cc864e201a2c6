#pragma once
// What the host presents in TLS and what paired devices remember of it: a P-256 key kept in the
// secret store, a self-signed certificate made anew for it on every construction, and the pin,
// the SHA-256 of the key's 65-byte uncompressed public point.
#include <memory>
#include <stdexcept>
#include <string>

#include "core/platform/network.h"
#include "core/platform/secret_store.h"
#include "core/protocol/bytes.h"

struct evp_pkey_st;  // OpenSSL's and BoringSSL's EVP_PKEY

namespace tidewell {

// The identity cannot be had: the store is locked, refused, or failed to add the new key.
class IdentityFailure : public std::runtime_error {
public:
    enum class Code { unavailable };
    IdentityFailure()
        : std::runtime_error("The operation couldn’t be completed. (HostIdentity.IdentityFailure error 0.)") {}
    Code code() const { return Code::unavailable; }
};

// The key library refused a key (for example stored bytes that are no P-256 scalar).
class KeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Building or signing the certificate failed.
class CertificateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A P-256 private key.
class SigningKey {
public:
    // A new key whose public point has the compact representation (y = min(y, p - y)).
    static SigningKey generate();
    // From the 32-byte big-endian private scalar. Throws KeyError.
    static SigningKey fromRaw(const Bytes& scalar);

    Bytes raw() const;             // 32-byte big-endian scalar (a secret)
    Bytes publicPoint() const;     // 65 bytes: 0x04, X, Y
    Bytes privateKeyDer() const;   // PKCS#8 (a secret)
    evp_pkey_st* get() const { return key_.get(); }

private:
    explicit SigningKey(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}
    std::shared_ptr<evp_pkey_st> key_;
};

class HostIdentity {
public:
    static constexpr std::string_view service = "org.tidewell.host.host.tls";
    static constexpr std::string_view account = "signing-key";
    static constexpr std::string_view commonName = "Tidewell Host";

    // The identity on the stored key, creating and storing a key when there is none.
    // Throws IdentityFailure, KeyError or CertificateError.
    static HostIdentity load(SecretStore& store);

    // Certificate, TLS identity and pin for this key; the store is not touched.
    // Throws CertificateError.
    explicit HostIdentity(const SigningKey& key);

    // Certificate and private key for the listeners; shared, immutable.
    std::shared_ptr<const TlsIdentity> identity;
    Bytes pin;  // 32 bytes
};

}  // namespace tidewell
