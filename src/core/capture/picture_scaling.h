#pragma once
// A BGRA grab into a picture of the output size and layout with libyuv: one pass when the
// sizes match (copy, or BGRA -> I420), else a bilinear scale (into `scratch` first for I420).
#include <cstdint>
#include <vector>

#include "core/capture/picture_drawing.h"
#include "core/platform/picture.h"

namespace tidewell {

// False when libyuv refused (sizes out of range).
bool scaleInto(BgraView grab, Picture& out, std::vector<std::uint8_t>& scratch);

}  // namespace tidewell
