#pragma once
// What each Quality level means for a capture run: output size, frame interval, bit rate and
// JPEG quality.
#include <cstdint>

#include "core/platform/loop.h"
#include "core/protocol/records.h"

namespace tidewell {

struct OutputSize {
    int width = 0;
    int height = 0;
    bool operator==(const OutputSize&) const = default;
};

// The stream's size for a display of widthPoints x heightPoints at `scale` pixels per point:
// at most the level's target width and 2160 high, never above native pixels, the display's
// aspect ratio, both sides even.
OutputSize outputSize(double widthPoints, double heightPoints, double scale, Quality quality);

int targetWidth(Quality quality);              // 960, 1600, 2560
Loop::Seconds frameInterval(Quality quality);  // 1/15 s for economy, 1/60 s otherwise
std::int64_t bitRate(Quality quality);         // 1.2, 5, 12 Mbit/s
double jpegQuality(Quality quality);           // 0.46, 0.72, 0.88 on the 0..1 scale

}  // namespace tidewell
