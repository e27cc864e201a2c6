#pragma once
// JPEG through TurboJPEG, from BGRA pictures (or I420 ones, turned back into BGRA first).
// Quality: the 0..1 scale maps linearly onto libjpeg's 1..100 (0.72 -> 72), rounded.
#include <memory>

#include "core/platform/jpeg_writer.h"

namespace tidewell::common {

int turboJpegQuality(double quality);
std::unique_ptr<JpegWriter> makeTurboJpegWriter();

inline JpegWriterFactory turboJpegWriters() {
    return [] { return makeTurboJpegWriter(); };
}

}  // namespace tidewell::common
