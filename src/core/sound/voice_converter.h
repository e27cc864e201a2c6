#pragma once
// Turns microphone buffers, in whatever format the input delivers, into voice-format chunks. The
// resampler keeps its state between calls, so consecutive buffers join without clicks. Used by
// one capture thread only.
#include <cstddef>
#include <memory>
#include <optional>

#include "core/platform/microphone.h"
#include "core/protocol/bytes.h"

struct SpeexResamplerState_;

namespace tidewell {

class VoiceConverter {
public:
    static constexpr std::size_t maxFrames = 16'384;  // largest chunk produced
    static constexpr std::size_t slackFrames = 64;    // room beyond the exact rate ratio

    // None when the format has no channels, a rate that is not a positive finite number, or a
    // rate the resampler cannot take.
    static std::unique_ptr<VoiceConverter> create(CaptureFormat from);
    ~VoiceConverter();
    VoiceConverter(const VoiceConverter&) = delete;
    VoiceConverter& operator=(const VoiceConverter&) = delete;

    // frames interleaved frames in the source format. None for an empty buffer, one whose output
    // could need more than maxFrames, or a conversion that fails or yields nothing.
    std::optional<Bytes> convert(const float* samples, std::size_t frames);

    const CaptureFormat& source() const { return from_; }

private:
    VoiceConverter(CaptureFormat from, SpeexResamplerState_* resampler);

    CaptureFormat from_;
    SpeexResamplerState_* resampler_;
};

}  // namespace tidewell
