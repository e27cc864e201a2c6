/*
 * Turns a quality level into the numbers a capture run works with. The switches have no default
 * case, so a value outside the three levels falls through to the balanced figure.
 */
#include "core/capture/capture_settings.h"

#include <algorithm>

namespace tidewell {

int targetWidth(Quality quality) {
    switch (quality) {
        case Quality::economy: return 960;
        case Quality::balanced: return 1600;
        case Quality::sharp: return 2560;
    }
    return 1600;
}

Loop::Seconds frameInterval(Quality quality) { return quality == Quality::economy ? 1.0 / 15 : 1.0 / 60; }

std::int64_t bitRate(Quality quality) {
    switch (quality) {
        case Quality::economy: return 1'200'000;
        case Quality::balanced: return 5'000'000;
        case Quality::sharp: return 12'000'000;
    }
    return 5'000'000;
}

double jpegQuality(Quality quality) {
    switch (quality) {
        case Quality::economy: return 0.46;
        case Quality::balanced: return 0.72;
        case Quality::sharp: return 0.88;
    }
    return 0.72;
}

OutputSize outputSize(double widthPoints, double heightPoints, double scale, Quality quality) {
    // Written as negated comparisons so that NaN is refused too; the 0x0 result makes
    // Capture::begin() give up before opening a stream.
    if (!(widthPoints > 0) || !(heightPoints > 0) || !(scale > 0)) return {};
    double factor = std::min(targetWidth(quality) / widthPoints, scale);
    factor = std::min(2160.0 / heightPoints, factor);
    const auto even = [](double value) {
        // A 1366x768 display at scale 1 on economy gets the factor 960/1366; its height comes to
        // 539.7, is cut to 539 and lowered to 538.
        const auto whole = static_cast<long long>(value);  // toward zero
        return static_cast<int>(whole - whole % 2);
    };
    return {even(widthPoints * factor), even(heightPoints * factor)};
}

}  // namespace tidewell
