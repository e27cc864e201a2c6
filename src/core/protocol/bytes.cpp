/*
 * Fills a buffer from OpenSSL's generator; a count of zero gives an empty one without calling it.
 */
#include "core/protocol/bytes.h"

#include <openssl/rand.h>

#include <cstdlib>

namespace tidewell {

Bytes randomBytes(std::size_t count) {
    Bytes out(count);
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) std::abort();
    return out;
}

}  // namespace tidewell
