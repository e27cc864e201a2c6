#pragma once
// An H.264 compressor for one capture run. Real: libx264, Main profile, zero latency, no
// B-frames, length-prefixed NAL units. The frame layout on the wire is built by Encoder.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "core/platform/loop.h"
#include "core/platform/picture.h"

namespace tidewell {

struct H264Settings {
    int width = 0;
    int height = 0;
    std::int64_t bitRate = 0;          // average, bit/s
    double frameRate = 60;             // the stream's highest rate
    int maxKeyInterval = 45;           // frames
    Loop::Seconds maxKeyIntervalSeconds = 2;
    bool operator==(const H264Settings&) const = default;
};

// One compressed picture. The spans stay valid until the next encode() or destruction.
struct H264Output {
    std::span<const std::uint8_t> sps;   // raw NAL units, no start code, no length
    std::span<const std::uint8_t> pps;
    std::span<const std::uint8_t> data;  // NAL units, each behind a 4-byte big-endian length
    bool key = false;
};

class H264Compressor {
public:
    virtual ~H264Compressor() = default;
    // Compresses one picture of the configured size, taken at `time` (monotonic seconds),
    // on the caller's thread. Nothing when the compressor refused, dropped or failed.
    virtual std::optional<H264Output> encode(const Picture& picture, Loop::Seconds time) = 0;
};

// Builds a compressor; null when it cannot be built with these settings.
using H264CompressorFactory = std::function<std::unique_ptr<H264Compressor>(const H264Settings&)>;

}  // namespace tidewell
