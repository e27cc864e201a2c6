/*
 * Wraps an H.264 compressor and packs each output into one self-contained message: a mark byte,
 * the two parameter set lengths, both sets, then the picture data. An empty result from create()
 * or encode() is how Capture learns to use JPEG instead.
 */
#include "core/capture/encoder.h"

#include <limits>

#include "core/capture/capture_settings.h"

namespace tidewell {

std::unique_ptr<Encoder> Encoder::create(std::int64_t width, std::int64_t height, Quality quality,
                                         const H264CompressorFactory& factory) {
    constexpr auto limit = std::numeric_limits<std::int32_t>::max();
    // The upper limit keeps the casts to int below from changing the value.
    if (!factory || width <= 0 || height <= 0 || width > limit || height > limit) return nullptr;
    H264Settings settings;
    settings.width = static_cast<int>(width);
    settings.height = static_cast<int>(height);
    settings.bitRate = bitRate(quality);
    settings.frameRate = 1.0 / frameInterval(quality);
    auto compressor = factory(settings);
    if (!compressor) return nullptr;
    return std::make_unique<Encoder>(std::move(compressor));
}

std::optional<Bytes> Encoder::encode(const Picture& picture, Loop::Seconds time) {
    auto output = compressor_->encode(picture, time);
    if (!output) return std::nullopt;
    // Recorded before packing, so it can be set even when frame() returns nothing; Capture checks
    // for bytes before reading it.
    lastKey_ = output->key;
    return frame(*output);
}

std::optional<Bytes> Encoder::frame(const H264Output& output) {
    constexpr std::size_t longest = 65'535;
    const auto& sps = output.sps;
    const auto& pps = output.pps;
    // Each parameter set length has two bytes in the message, hence the limit of 65535.
    if (sps.empty() || pps.empty() || sps.size() > longest || pps.size() > longest || output.data.empty())
        return std::nullopt;
    Bytes bytes;
    bytes.reserve(5 + sps.size() + pps.size() + output.data.size());
    bytes.push_back(h264FrameMark);
    // High byte first: a 300-byte set is written as 1, 44. With the mark these make up the 5 bytes
    // reserved above.
    for (const std::size_t size : {sps.size(), pps.size()}) {
        bytes.push_back(static_cast<std::uint8_t>(size >> 8));
        bytes.push_back(static_cast<std::uint8_t>(size & 0xFF));
    }
    bytes.insert(bytes.end(), sps.begin(), sps.end());
    bytes.insert(bytes.end(), pps.begin(), pps.end());
    bytes.insert(bytes.end(), output.data.begin(), output.data.end());
    return bytes;
}

}  // namespace tidewell
