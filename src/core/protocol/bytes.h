#pragma once
// Byte buffers and secure random bytes shared by every area.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tidewell {

using Bytes = std::vector<std::uint8_t>;

// Bytes from the system's secure random generator. Aborts when the generator fails: a host
// that cannot draw keys must not go on with predictable ones.
Bytes randomBytes(std::size_t count);

inline std::string_view asText(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tidewell
