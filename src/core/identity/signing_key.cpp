// P-256 keys through the EC_KEY/EVP subset that OpenSSL and BoringSSL share.
#include <openssl/err.h>
#include <openssl/obj_mac.h>

#include "core/identity/host_identity.h"
#include "core/identity/openssl_handles.h"

namespace tidewell {

namespace {

constexpr std::size_t scalarSize = 32;
// One format byte and two 32-byte coordinates: 1 + 32 + 32.
constexpr std::size_t pointSize = 65;

// Call it right after the failing OpenSSL call: it takes the oldest queued error and clears the
// rest.
std::string libraryError(const char* what) {
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    return std::string(what) + ": " + text;
}

// The result is borrowed from `key` and is valid only while that key lives.
const EC_KEY* ecOf(evp_pkey_st* key) { return EVP_PKEY_get0_EC_KEY(key); }

// Wraps a complete EC key (private scalar and public point set) as an EVP key.
std::shared_ptr<evp_pkey_st> wrap(ossl::EcKey ec) {
    // Confirms that the point lies on the curve and belongs to the scalar before a `SigningKey`
    // can hold the pair.
    if (EC_KEY_check_key(ec.get()) != 1) throw KeyError(libraryError("invalid P-256 key"));
    auto key = ossl::shareKey(EVP_PKEY_new());
    // The set1 call takes its own reference, so `ec` can release its own on return.
    if (!key || EVP_PKEY_set1_EC_KEY(key.get(), ec.get()) != 1) throw KeyError(libraryError("EVP key"));
    return key;
}

// A key on scalar d, with its public point d·G.
ossl::EcKey keyOnScalar(const BIGNUM* d) {
    ossl::EcKey ec(EC_KEY_new_by_curve_name(NID_X9_62_prime256v1));
    if (!ec) throw KeyError(libraryError("P-256 curve"));
    const EC_GROUP* group = EC_KEY_get0_group(ec.get());
    ossl::EcPoint point(EC_POINT_new(group));
    // The scalar and the point are separate fields, and setting one does not derive the other, so
    // the point is computed and both are set.
    if (!point || EC_POINT_mul(group, point.get(), d, nullptr, nullptr, nullptr) != 1 ||
        EC_KEY_set_private_key(ec.get(), d) != 1 || EC_KEY_set_public_key(ec.get(), point.get()) != 1) {
        throw KeyError(libraryError("P-256 key"));
    }
    return ec;
}

}  // namespace

// Draws an ordinary key, then keeps either it or its negative, whichever has the smaller y. In toy
// numbers, with p = 23 a y of 15 flips to 8, so n - d replaces d; a y of 8 would stay.
SigningKey SigningKey::generate() {
    ossl::EcKey ec(EC_KEY_new_by_curve_name(NID_X9_62_prime256v1));
    if (!ec || EC_KEY_generate_key(ec.get()) != 1) throw KeyError(libraryError("P-256 key generation"));
    const EC_GROUP* group = EC_KEY_get0_group(ec.get());
    ossl::BnContext ctx(BN_CTX_new());
    ossl::Bignum p(BN_new()), x(BN_new()), y(BN_new()), flipped(BN_new());
    if (!ctx || !p || !x || !y || !flipped ||
        EC_GROUP_get_curve_GFp(group, p.get(), nullptr, nullptr, ctx.get()) != 1 ||
        EC_POINT_get_affine_coordinates_GFp(group, EC_KEY_get0_public_key(ec.get()), x.get(), y.get(),
                                        ctx.get()) != 1 ||
        BN_sub(flipped.get(), p.get(), y.get()) != 1) {
        throw KeyError(libraryError("P-256 key generation"));
    }
    // Compact representation: the point with the smaller y. Negating the scalar (n - d) gives
    // the point (x, p - y).
    if (BN_cmp(y.get(), flipped.get()) > 0) {
        ossl::Bignum negated(BN_new());
        if (!negated ||
            BN_sub(negated.get(), EC_GROUP_get0_order(group), EC_KEY_get0_private_key(ec.get())) != 1) {
            throw KeyError(libraryError("P-256 key generation"));
        }
        // This frees the old EC key, from which `group` is borrowed, so `group` must not be used
        // afterwards.
        ec = keyOnScalar(negated.get());
    }
    return SigningKey(wrap(std::move(ec)));
}

SigningKey SigningKey::fromRaw(const Bytes& scalar) {
    // BN_bin2bn takes input of whatever length, so the size has to be checked here.
    if (scalar.size() != scalarSize) {
        throw KeyError("invalid P-256 private key: expected 32 bytes, got " + std::to_string(scalar.size()));
    }
    ossl::Bignum d(BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), nullptr));
    if (!d) throw KeyError(libraryError("P-256 private key"));
    // Needed only for its group, whose order n bounds the scalar.
    ossl::EcKey probe(EC_KEY_new_by_curve_name(NID_X9_62_prime256v1));
    if (!probe) throw KeyError(libraryError("P-256 curve"));
    // Valid scalars run from 1 to n - 1. Zero would give the point at infinity, and n + 1 would
    // give the same point as 1.
    if (BN_is_zero(d.get()) || BN_cmp(d.get(), EC_GROUP_get0_order(EC_KEY_get0_group(probe.get()))) >= 0) {
        throw KeyError("invalid P-256 private key: scalar out of range");
    }
    return SigningKey(wrap(keyOnScalar(d.get())));
}

Bytes SigningKey::raw() const {
    Bytes out(scalarSize);
    // Pads with zeros on the left. A scalar below 2^248 would otherwise come out as 31 bytes or
    // fewer, which `fromRaw` rejects.
    if (BN_bn2binpad(EC_KEY_get0_private_key(ecOf(key_.get())), out.data(), static_cast<int>(out.size())) !=
        static_cast<int>(scalarSize)) {
        throw KeyError(libraryError("P-256 private key"));
    }
    return out;
}

Bytes SigningKey::publicPoint() const {
    const EC_KEY* ec = ecOf(key_.get());
    Bytes out(pointSize);
    // Returns the number of bytes written, 0 on failure, hence the comparison with the full size.
    if (EC_POINT_point2oct(EC_KEY_get0_group(ec), EC_KEY_get0_public_key(ec), POINT_CONVERSION_UNCOMPRESSED,
                           out.data(), out.size(), nullptr) != pointSize) {
        throw KeyError(libraryError("P-256 public key"));
    }
    return out;
}

Bytes SigningKey::privateKeyDer() const {
    ossl::Pkcs8 info(EVP_PKEY2PKCS8(key_.get()));
    if (!info) throw IdentityFailure();
    unsigned char* der = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
    if (length <= 0) throw IdentityFailure();
    Bytes out(der, der + length);
    // The buffer holds the private key, and freeing alone would leave its bytes in memory. The
    // copy above must come first.
    OPENSSL_cleanse(der, static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return out;
}

}  // namespace tidewell
