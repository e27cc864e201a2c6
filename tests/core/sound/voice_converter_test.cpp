/*
 * Checks which capture formats a VoiceConverter accepts, how long its 24,000 Hz mono chunks are,
 * which buffer sizes it refuses, and that the signal survives the conversion. A converter is
 * created for one source format and carries its resampler's state from one convert call to the
 * next. Tests that compare two signals therefore give each its own converter and feed the buffers
 * in order.
 */
#include "core/sound/voice_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/sound/signal.h"
#include "core/sound/voice_format.h"

namespace tidewell::testing {
namespace {

// Takes interleaved samples and passes on frames, so 9,600 stereo floats become 4,800 frames. A
// refused buffer comes back as an empty vector, which lets callers append or measure the result
// without a check.
std::vector<float> converted(VoiceConverter& converter, const std::vector<float>& interleaved) {
    const std::size_t frames = interleaved.size() / converter.source().channels;
    auto chunk = converter.convert(interleaved.data(), frames);
    return chunk ? voice::samples(*chunk) : std::vector<float>{};
}

TEST(VoiceConverter, RefusesFormatsWithoutChannelsOrAPositiveRate) {
    // NaN compares false with everything, so a plain test for rate <= 0 would let it through, and
    // infinity is positive, so it would pass too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (CaptureFormat format : {CaptureFormat{48'000, 0}, CaptureFormat{0, 1},
                                 CaptureFormat{-44'100, 2}, CaptureFormat{nan, 1},
                                 CaptureFormat{inf, 1}}) {
        SCOPED_TRACE(format.sampleRate);
        EXPECT_EQ(VoiceConverter::create(format), nullptr);
    }
    // Accepted rates need not be whole numbers or differ from the output's 24,000 Hz, and more
    // than two channels are fine.
    for (CaptureFormat format : {CaptureFormat{48'000, 1}, CaptureFormat{44'100, 2},
                                 CaptureFormat{24'000, 1}, CaptureFormat{16'000, 6},
                                 CaptureFormat{44'099.5, 1}}) {
        SCOPED_TRACE(format.sampleRate);
        EXPECT_NE(VoiceConverter::create(format), nullptr);
    }
}

TEST(VoiceConverter, ChunkLengthFollowsTheRateRatio) {
    struct Case {
        CaptureFormat from;
        std::size_t frames;
        std::size_t expected;  // about
    };
    // The expected length is frames * 24,000 / source rate, whatever the channel count: 441 *
    // 24,000 / 44,100 = 240, and 320 * 24,000 / 16,000 = 480.
    for (const Case& c : std::vector<Case>{{{48'000, 1}, 1'024, 512},
                                           {{44'100, 2}, 441, 240},
                                           {{16'000, 1}, 320, 480},
                                           {{24'000, 1}, 1'000, 1'000}}) {
        SCOPED_TRACE(c.from.sampleRate);
        auto converter = VoiceConverter::create(c.from);
        ASSERT_NE(converter, nullptr);
        std::vector<float> in(c.frames * c.from.channels, 0.1f);
        auto chunk = converter->convert(in.data(), c.frames);
        ASSERT_TRUE(chunk.has_value());
        EXPECT_EQ(chunk->size() % 4, 0u);
        // The length need not be exact: for 512 expected samples the margin is 512 * 0.02 + 1 =
        // 11.24 either way.
        EXPECT_NEAR(static_cast<double>(chunk->size() / 4), static_cast<double>(c.expected),
                    static_cast<double>(c.expected) * 0.02 + 1);
    }
}

TEST(VoiceConverter, GivesNothingForEmptyOrOversizeBuffers) {
    auto converter = VoiceConverter::create({48'000, 1});
    ASSERT_NE(converter, nullptr);
    // 32,640 frames need ceiling(16,320) + 64 = 16,384 output frames: the largest allowed.
    struct Case {
        std::size_t frames;
        bool converts;
    };
    // 32,641 frames need 16,321 + 64 = 16,385 output frames, one too many. The accepted size comes
    // last, which also shows that refusals leave the converter usable.
    for (const Case& c : std::vector<Case>{{0, false}, {32'641, false}, {100'000, false},
                                           {32'640, true}}) {
        SCOPED_TRACE(c.frames);
        // Holds at least one sample, so that data() points at a real element even when zero frames
        // are passed.
        std::vector<float> in(std::max<std::size_t>(c.frames, 1), 0.1f);
        auto chunk = converter->convert(in.data(), c.frames);
        EXPECT_EQ(chunk.has_value(), c.converts);
        if (chunk) {
            EXPECT_LE(chunk->size() / 4, VoiceConverter::maxFrames);
        }
    }
}

// With the resampler's state kept, buffer by buffer gives what one long buffer gives.
TEST(VoiceConverter, ConsecutiveBuffersJoinAsOneSignal) {
    // The length must stay a multiple of 1,024, because the loop below cuts slices of that size
    // without checking the end.
    const auto tone = sine(440, 48'000, 1'024 * 12, 0.5);
    auto whole = VoiceConverter::create({48'000, 1});
    // A second converter is needed: the first already holds the state left by the whole tone.
    auto pieces = VoiceConverter::create({48'000, 1});
    const std::vector<float> once = converted(*whole, tone);

    std::vector<float> joined;
    for (std::size_t at = 0; at < tone.size(); at += 1'024) {
        auto part = converted(*pieces, std::vector<float>(tone.begin() + at, tone.begin() + at + 1'024));
        joined.insert(joined.end(), part.begin(), part.end());
    }
    // The lengths may differ by up to two samples, so the comparison runs over the shorter one.
    ASSERT_NEAR(static_cast<double>(joined.size()), static_cast<double>(once.size()), 2);
    const std::size_t n = std::min(joined.size(), once.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_NEAR(joined[i], once[i], 1e-4) << "at " << i;

    // And it is still the 440 Hz tone at its level, past the filter's start-up.
    const std::vector<float> settled(joined.begin() + 200, joined.end());
    EXPECT_NEAR(zeroCrossingFrequency(settled, 24'000), 440, 2);
    EXPECT_NEAR(rms(settled), 0.5 / std::sqrt(2.0), 0.02);
}

TEST(VoiceConverter, MixesChannelsDownToTheirAverage) {
    auto converter = VoiceConverter::create({48'000, 2});
    ASSERT_NE(converter, nullptr);
    std::vector<float> stereo;
    // The average of 0.6 and -0.2 is 0.2; a sum would give 0.4 and the first channel alone 0.6.
    // The 4,800 frames become about 2,400 samples, enough for the filter to settle.
    for (int i = 0; i < 4'800; ++i) {
        stereo.push_back(0.6f);
        stereo.push_back(-0.2f);
    }
    const auto mono = converted(*converter, stereo);
    ASSERT_GT(mono.size(), 2'000u);
    EXPECT_NEAR(mono[mono.size() - 100], 0.2f, 0.01f);  // after the start-up of the filter
}

}  // namespace
}  // namespace tidewell::testing
