#pragma once
// Test signals and the measures used to check them: a sine of known frequency and level, its
// frequency by Goertzel power and zero crossings, and its RMS level.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tidewell::testing {

inline std::vector<float> sine(double frequency, double rate, std::size_t frames, double amplitude,
                               std::size_t startFrame = 0) {
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(startFrame + i) / rate;
        out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * t));
    }
    return out;
}

inline double rms(const std::vector<float>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Frequency from the rising zero crossings between the first and the last one.
inline double zeroCrossingFrequency(const std::vector<float>& samples, double rate) {
    std::ptrdiff_t first = -1, last = -1, count = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0) first = static_cast<std::ptrdiff_t>(i);
            last = static_cast<std::ptrdiff_t>(i);
            ++count;
        }
    }
    if (count < 2) return 0;
    return static_cast<double>(count - 1) * rate / static_cast<double>(last - first);
}

// Power of one frequency relative to the whole signal's power (1 for a pure tone at it).
inline double goertzelShare(const std::vector<float>& samples, double frequency, double rate) {
    const double w = 2 * std::numbers::pi * frequency / rate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0, energy = 0;
    for (float x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += static_cast<double>(x) * x;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const double n = static_cast<double>(samples.size());
    if (energy <= 0) return 0;
    return std::min(1.0, 2 * power / (n * energy));
}

}  // namespace tidewell::testing
