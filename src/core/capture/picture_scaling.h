#pragma once
// A BGRA grab into a picture of the output size and layout with libyuv: one pass when the
// sizes match (copy, or BGRA -> I420), else a bilinear scale (into `scratch` first for I420).
// Either the whole picture or only some of its rectangles; a rectangle comes out exactly as the
// whole picture would have there.
#include <cstdint>
#include <span>
#include <vector>

#include "core/capture/picture_drawing.h"
#include "core/platform/geometry.h"
#include "core/platform/picture.h"

namespace tidewell {

// False when libyuv refused (sizes out of range).
bool scaleInto(BgraView grab, Picture& out, std::vector<std::uint8_t>& scratch);

// Only `areas` (output pixels, as outputArea() makes them) of `out`; the rest stays as it was.
// `scratch` keeps the output size between calls.
bool scaleInto(BgraView grab, Picture& out, std::vector<std::uint8_t>& scratch, std::span<const Rect> areas);

// The output pixels that a change of `area` (grab pixels) can reach: the scaler's taps around
// it (whole rows when scaling), and for I420 whole 2x2 chroma blocks. Clipped to the output;
// may be empty.
Rect outputArea(Rect area, int grabWidth, int grabHeight, int width, int height, PixelLayout layout);

}  // namespace tidewell
