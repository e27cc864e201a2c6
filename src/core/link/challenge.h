#pragma once
// The device's proof inside TLS: HMAC-SHA256 of the host's challenge under the pairing key.
#include "core/protocol/bytes.h"

namespace tidewell::challenge {

Bytes response(const Bytes& key, const Bytes& challenge);
// Recomputes the response and compares in constant time.
bool verify(const Bytes& key, const Bytes& challenge, const Bytes& response);

}  // namespace tidewell::challenge
