/*
 * Mixes interleaved float frames down to one channel, resamples them to the voice rate with Speex
 * and packs the result as chunk bytes. The factory checks the source format and makes the
 * resampler, which the converter then owns until it is destroyed. Each conversion feeds that same
 * resampler state, so buffers must arrive in capture order.
 */
#include "core/sound/voice_converter.h"

#include <speex/speex_resampler.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/sound/voice_format.h"

namespace tidewell {
namespace {

// Speech quality at a cost a capture thread carries easily (see bench/sound).
constexpr int resamplerQuality = 5;

// Frames the converter may produce for frames of input at the source rate.
double outputCapacity(std::size_t frames, double sourceRate) {
    // 480 frames at 48,000 Hz give 240, plus 64 of slack, so 304.
    return std::ceil(static_cast<double>(frames) * voice::sampleRate / sourceRate) +
           static_cast<double>(VoiceConverter::slackFrames);
}

}  // namespace

std::unique_ptr<VoiceConverter> VoiceConverter::create(CaptureFormat from) {
    if (from.channels == 0 || !std::isfinite(from.sampleRate) || from.sampleRate <= 0) return nullptr;
    const double rounded = std::round(from.sampleRate);
    // The resampler takes whole rates; a fractional rate is given as a ratio in hundredths.
    const bool whole = rounded == from.sampleRate;
    // A rate of 22,050.5 becomes the ratio 2,205,050 to 2,400,000; a whole rate is passed
    // unscaled.
    const double scale = whole ? 1 : 100;
    const double num = from.sampleRate * scale;
    const double den = voice::sampleRate * scale;
    // Checked before the casts below, because converting a double that does not fit the integer
    // type is undefined.
    if (num > std::numeric_limits<spx_uint32_t>::max() || num < 1) return nullptr;
    int error = 0;
    SpeexResamplerState* state = speex_resampler_init_frac(
        1, static_cast<spx_uint32_t>(std::round(num)), static_cast<spx_uint32_t>(den),
        static_cast<spx_uint32_t>(std::round(from.sampleRate)),
        static_cast<spx_uint32_t>(voice::sampleRate), resamplerQuality, &error);
    if (!state || error != RESAMPLER_ERR_SUCCESS) {
        if (state) speex_resampler_destroy(state);
        return nullptr;
    }
    return std::unique_ptr<VoiceConverter>(new VoiceConverter(from, state));
}

VoiceConverter::VoiceConverter(CaptureFormat from, SpeexResamplerState_* resampler)
    : from_(from), resampler_(resampler) {}

VoiceConverter::~VoiceConverter() { speex_resampler_destroy(resampler_); }

std::optional<Bytes> VoiceConverter::convert(const float* samples, std::size_t frames) {
    if (frames == 0 || samples == nullptr) return std::nullopt;
    const double capacity = outputCapacity(frames, from_.sampleRate);
    // Compared as doubles before any allocation or narrowing. The slack counts towards the limit:
    // at 48,000 Hz, 32,640 frames need exactly 16,384 and are the most that pass.
    if (capacity > static_cast<double>(maxFrames)) return std::nullopt;

    // Mono first: the average of the channels of each frame.
    std::vector<float> mono(frames);
    const std::uint32_t channels = from_.channels;
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::uint32_t c = 0; c < channels; ++c) sum += samples[f * channels + c];
        mono[f] = sum / static_cast<float>(channels);
    }

    std::vector<float> out(static_cast<std::size_t>(capacity));
    spx_uint32_t consumed = static_cast<spx_uint32_t>(frames);
    spx_uint32_t produced = static_cast<spx_uint32_t>(out.size());
    // Both counts go in as the room available and come back as the frames actually read and
    // written.
    const int error =
        speex_resampler_process_float(resampler_, 0, mono.data(), &consumed, out.data(), &produced);
    if (error != RESAMPLER_ERR_SUCCESS || produced == 0) return std::nullopt;
    // Cuts off the unused slack, which would otherwise be sent as silence at the end of the chunk.
    out.resize(produced);
    return voice::chunk(out);
}

}  // namespace tidewell
