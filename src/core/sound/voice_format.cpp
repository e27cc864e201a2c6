#include "core/sound/voice_format.h"

#include <cstring>

namespace tidewell::voice {

// The wire order is little-endian, which is this host's order; a copy is the whole conversion.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(float) == bytesPerSample);

std::vector<float> samples(const Bytes& chunk) {
    std::vector<float> out(chunk.size() / bytesPerSample);
    std::memcpy(out.data(), chunk.data(), out.size() * bytesPerSample);
    return out;
}

Bytes chunk(std::span<const float> samples) {
    Bytes out(samples.size() * bytesPerSample);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

}  // namespace tidewell::voice
