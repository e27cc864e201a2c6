#pragma once
// Whether a recording in the voice format holds the 440 Hz test tone: where it sounds, and that
// enough of it has its pitch and level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/sound/signal.h"
#include "core/sound/voice_format.h"

namespace tidewell::testing {

// The part of a recording where the tone sounds, without its first and last 50 ms.
inline std::vector<float> toneSection(const std::vector<float>& recording) {
    const std::size_t window = 240;
    std::ptrdiff_t first = -1, last = -1;
    for (std::size_t at = 0; at + window <= recording.size(); at += window) {
        std::vector<float> part(recording.begin() + at, recording.begin() + at + window);
        if (rms(part) > 0.1) {
            if (first < 0) first = static_cast<std::ptrdiff_t>(at);
            last = static_cast<std::ptrdiff_t>(at + window);
        }
    }
    const std::ptrdiff_t margin = 1'200;
    if (first < 0 || last - first <= 2 * margin) return {};
    return {recording.begin() + first + margin, recording.begin() + last - margin};
}

// The recording holds at least minimumSeconds of the 440 Hz tone at the level of a sine of this
// amplitude, judged in 100 ms windows: a pause of the stream (a test thread starved on a busy
// machine) breaks one window, not the pitch or the level of the rest.
inline void expectTone(const std::vector<float>& recording, double minimumSeconds, double amplitude) {
    const auto tone = toneSection(recording);
    const std::size_t window = 2'400;
    std::size_t good = 0;
    double worstFrequency = 440, worstShare = 1, worstLevel = amplitude / std::sqrt(2.0);
    for (std::size_t at = 0; at + window <= tone.size(); at += window) {
        const std::vector<float> part(tone.begin() + at, tone.begin() + at + window);
        const double frequency = zeroCrossingFrequency(part, voice::sampleRate);
        const double share = goertzelShare(part, 440, voice::sampleRate);
        const double level = rms(part);
        if (std::abs(frequency - 440) < 3 && share > 0.9 &&
            std::abs(level - amplitude / std::sqrt(2.0)) < 0.05) {
            ++good;
        } else {
            worstFrequency = frequency;
            worstShare = share;
            worstLevel = level;
        }
    }
    EXPECT_GE(static_cast<double>(good * window), minimumSeconds * voice::sampleRate)
        << "recorded " << recording.size() << " samples, tone " << tone.size() << "; a bad window: "
        << worstFrequency << " Hz, share " << worstShare << ", level " << worstLevel;
}

}  // namespace tidewell::testing
