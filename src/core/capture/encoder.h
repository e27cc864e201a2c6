#pragma once
// H.264 frames in the wire layout: 0x48, the SPS and PPS lengths (2 bytes each, big-endian),
// the SPS and PPS, then the compressor's NAL units each behind a 4-byte big-endian length.
// Every frame carries both parameter sets, key frame or not.
#include <cstdint>
#include <memory>
#include <optional>

#include "core/platform/h264_compressor.h"
#include "core/protocol/bytes.h"
#include "core/protocol/records.h"

namespace tidewell {

inline constexpr std::uint8_t h264FrameMark = 0x48;

class Encoder {
public:
    // Null when the sizes are out of range or the compressor cannot be built.
    static std::unique_ptr<Encoder> create(std::int64_t width, std::int64_t height, Quality quality,
                                           const H264CompressorFactory& factory);

    explicit Encoder(std::unique_ptr<H264Compressor> compressor) : compressor_(std::move(compressor)) {}

    // One frame, or nothing when the compressor refused, dropped or failed, or a parameter
    // set is missing or longer than 65,535 bytes.
    std::optional<Bytes> encode(const Picture& picture, Loop::Seconds time);
    // Whether the last frame encode() gave was a key frame.
    bool lastWasKey() const { return lastKey_; }

    // The wire layout from the parts; nothing when a parameter set is empty or too long.
    static std::optional<Bytes> frame(const H264Output& output);

private:
    std::unique_ptr<H264Compressor> compressor_;
    bool lastKey_ = false;
};

}  // namespace tidewell
