#pragma once
// A picture the capture made (BGRA, or I420 converted as the device would show it), as a BGRA
// image to compare with what was drawn.
#include "core/platform/picture.h"
#include "decoding/decoding.h"

namespace tidewell::testing {

Image imageOf(const Picture& picture);

}  // namespace tidewell::testing
