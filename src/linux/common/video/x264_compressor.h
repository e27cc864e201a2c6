#pragma once
// H.264 through libx264: Main profile, zero-latency tuning (no B-frames, no lookahead, no frame
// delay), average bit rate without a rate cap and with a quantiser floor of 20, length-prefixed
// NAL units, SPS and PPS from the encoder headers, a key frame at least every 45 frames or 2
// seconds. Input is I420.
#include <memory>
#include <string>

#include "core/platform/h264_compressor.h"

namespace tidewell::common {

// The x264 speed preset used by default; chosen by measurement (bench/capture).
inline constexpr const char* defaultX264Preset = "superfast";

std::unique_ptr<H264Compressor> makeX264Compressor(const H264Settings& settings,
                                                   const std::string& preset = defaultX264Preset);

inline H264CompressorFactory x264Compressors(std::string preset = defaultX264Preset) {
    return [preset](const H264Settings& settings) { return makeX264Compressor(settings, preset); };
}

}  // namespace tidewell::common
