#include "linux/common/video/turbojpeg_writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <libyuv/convert_argb.h>
#include <turbojpeg.h>

namespace tidewell::common {

int turboJpegQuality(double quality) {
    if (!(quality >= 0)) quality = 0;  // also NaN
    return std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
}

namespace {

class TurboJpegWriter final : public JpegWriter {
public:
    explicit TurboJpegWriter(tjhandle handle) : handle_(handle) {}
    ~TurboJpegWriter() override {
        tjFree(buffer_);
        tjDestroy(handle_);
    }
    TurboJpegWriter(const TurboJpegWriter&) = delete;
    TurboJpegWriter& operator=(const TurboJpegWriter&) = delete;

    std::optional<Bytes> write(const Picture& picture, double quality) override {
        const int width = picture.width(), height = picture.height();
        if (width <= 0 || height <= 0) return std::nullopt;
        const unsigned char* pixels = picture.plane(0);
        int pitch = picture.stride(0);
        if (picture.layout() == PixelLayout::i420) {
            // The video planes are limited-range BT.601; JPEG wants full range, so go back to
            // BGRA rather than hand the planes over as they are.
            bgra_.resize(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height));
            if (libyuv::I420ToARGB(picture.plane(0), picture.stride(0), picture.plane(1), picture.stride(1),
                                   picture.plane(2), picture.stride(2), bgra_.data(), width * 4, width, height) != 0)
                return std::nullopt;
            pixels = bgra_.data();
            pitch = width * 4;
        }
        // One buffer of the largest possible size, reused for every image of the run.
        const unsigned long capacity = tjBufSize(width, height, TJSAMP_420);
        if (capacity > capacity_) {
            tjFree(buffer_);
            buffer_ = tjAlloc(static_cast<int>(capacity));
            capacity_ = buffer_ ? capacity : 0;
            if (!buffer_) return std::nullopt;
        }
        unsigned long size = capacity_;
        if (tjCompress2(handle_, pixels, width, pitch, height, TJPF_BGRX, &buffer_, &size, TJSAMP_420,
                        turboJpegQuality(quality), TJFLAG_NOREALLOC | TJFLAG_FASTDCT) != 0)
            return std::nullopt;
        return Bytes(buffer_, buffer_ + size);
    }

private:
    tjhandle handle_;
    unsigned char* buffer_ = nullptr;
    unsigned long capacity_ = 0;
    std::vector<std::uint8_t> bgra_;
};

}  // namespace

std::unique_ptr<JpegWriter> makeTurboJpegWriter() {
    tjhandle handle = tjInitCompress();
    if (!handle) return nullptr;
    return std::make_unique<TurboJpegWriter>(handle);
}

}  // namespace tidewell::common
