#pragma once
// A JPEG encoder for one capture run. Real: TurboJPEG from BGRA (or I420) pictures.
#include <functional>
#include <memory>
#include <optional>

#include "core/platform/picture.h"
#include "core/protocol/bytes.h"

namespace tidewell {

class JpegWriter {
public:
    virtual ~JpegWriter() = default;
    // The whole JPEG image (FF D8 ...), picture-sized; quality on the 0..1 scale. Nothing when
    // the picture could not be encoded.
    virtual std::optional<Bytes> write(const Picture& picture, double quality) = 0;
};

using JpegWriterFactory = std::function<std::unique_ptr<JpegWriter>()>;

}  // namespace tidewell
