/*
 * Wraps OpenSSL's one-shot HMAC; an empty result stands for failure, and the check counts that as
 * a mismatch.
 */
#include "core/link/challenge.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tidewell::challenge {

Bytes response(const Bytes& key, const Bytes& challenge) {
    // Room for the largest digest; cut to the written length below, 32 bytes for SHA-256.
    Bytes code(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), challenge.data(),
              challenge.size(), code.data(), &length)) {
        return {};
    }
    code.resize(length);
    return code;
}

bool verify(const Bytes& key, const Bytes& challenge, const Bytes& response) {
    const Bytes expected = challenge::response(key, challenge);
    // Sizes must match first, since CRYPTO_memcmp reads expected.size() bytes from both.
    return !expected.empty() && response.size() == expected.size() &&
           CRYPTO_memcmp(expected.data(), response.data(), expected.size()) == 0;
}

}  // namespace tidewell::challenge
