#pragma once
// The one sample format that all sound between host and device uses: mono PCM, 24,000 Hz,
// 32-bit IEEE float samples in little-endian order, no header.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/protocol/bytes.h"

namespace tidewell::voice {

inline constexpr double sampleRate = 24'000;
inline constexpr std::size_t bytesPerSample = 4;

// Samples of a voice chunk (its length must be a multiple of 4).
std::vector<float> samples(const Bytes& chunk);
// A voice chunk of the samples.
Bytes chunk(std::span<const float> samples);

}  // namespace tidewell::voice
