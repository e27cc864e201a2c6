#include "core/capture/picture_scaling.h"

#include <libyuv/convert.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

#include <algorithm>

namespace tidewell {

namespace {

std::uint8_t* pixelAt(std::uint8_t* plane, int stride, std::int64_t x, std::int64_t y, int bytes) {
    return plane + y * stride + x * bytes;
}

// BGRA at (x, y) of `source` into the same rectangle of an I420 picture; x, y even.
bool convertArea(const std::uint8_t* source, int stride, Picture& out, const Rect& r) {
    const auto w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    return libyuv::ARGBToI420(source + r.y * stride + r.x * 4, stride,
                              pixelAt(out.plane(0), out.stride(0), r.x, r.y, 1), out.stride(0),
                              pixelAt(out.plane(1), out.stride(1), r.x / 2, r.y / 2, 1), out.stride(1),
                              pixelAt(out.plane(2), out.stride(2), r.x / 2, r.y / 2, 1), out.stride(2), w, h) == 0;
}

bool scaleArea(BgraView grab, std::uint8_t* target, int stride, int w, int h, const Rect& r) {
    return libyuv::ARGBScaleClip(grab.pixels, grab.stride, grab.width, grab.height, target, stride, w, h,
                                 static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                 static_cast<int>(r.height), libyuv::kFilterBilinear) == 0;
}

}  // namespace

bool scaleInto(BgraView grab, Picture& out, std::vector<std::uint8_t>& scratch) {
    const int w = out.width(), h = out.height();
    const bool sameSize = grab.width == w && grab.height == h;
    if (out.layout() == PixelLayout::bgra) {
        if (sameSize) return libyuv::ARGBCopy(grab.pixels, grab.stride, out.plane(0), out.stride(0), w, h) == 0;
        return libyuv::ARGBScale(grab.pixels, grab.stride, grab.width, grab.height, out.plane(0), out.stride(0), w, h,
                                 libyuv::kFilterBilinear) == 0;
    }
    const std::uint8_t* source = grab.pixels;
    int stride = grab.stride;
    if (!sameSize) {
        scratch.resize(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h));  // once per stream
        if (libyuv::ARGBScale(grab.pixels, grab.stride, grab.width, grab.height, scratch.data(), w * 4, w, h,
                              libyuv::kFilterBilinear) != 0)
            return false;
        source = scratch.data();
        stride = w * 4;
    }
    return libyuv::ARGBToI420(source, stride, out.plane(0), out.stride(0), out.plane(1), out.stride(1), out.plane(2),
                              out.stride(2), w, h) == 0;
}

bool scaleInto(BgraView grab, Picture& out, std::vector<std::uint8_t>& scratch, std::span<const Rect> areas) {
    const int w = out.width(), h = out.height();
    const bool sameSize = grab.width == w && grab.height == h;
    if (!sameSize) scratch.resize(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h));  // once per stream
    for (const Rect& r : areas) {
        if (isEmpty(r)) continue;
        if (r.x < 0 || r.y < 0 || r.x + r.width > w || r.y + r.height > h) return false;
        bool done = false;
        if (out.layout() == PixelLayout::bgra) {
            done = sameSize ? libyuv::ARGBCopy(pixelAt(grab.pixels, grab.stride, r.x, r.y, 4), grab.stride,
                                               pixelAt(out.plane(0), out.stride(0), r.x, r.y, 4), out.stride(0),
                                               static_cast<int>(r.width), static_cast<int>(r.height)) == 0
                            : scaleArea(grab, out.plane(0), out.stride(0), w, h, r);
        } else if (sameSize) {
            done = convertArea(grab.pixels, grab.stride, out, r);
        } else {
            done = scaleArea(grab, scratch.data(), w * 4, w, h, r) && convertArea(scratch.data(), w * 4, out, r);
        }
        if (!done) return false;
    }
    return true;
}

Rect outputArea(Rect area, int grabWidth, int grabHeight, int width, int height, PixelLayout layout) {
    if (isEmpty(area) || grabWidth <= 0 || grabHeight <= 0) return {};
    std::int64_t left = area.x, top = area.y, right = area.x + area.width, bottom = area.y + area.height;
    if (width != grabWidth || height != grabHeight) {
        // Each output pixel reads the two source pixels around its centre in each direction; a
        // source pixel therefore reaches the output pixels its neighbours map to. Two more on
        // each side cover the rounding of the scaler's fixed-point steps.
        constexpr std::int64_t taps = 2;
        top = top * height / grabHeight - taps;
        bottom = (bottom * height + grabHeight - 1) / grabHeight + taps;
        // Whole rows: libyuv's clipped scale bounds the source it reads by the full width but
        // starts that span at the clip's left edge, so a clip away from the left edge reads past
        // the end of each row, and past the end of the grab on its last row.
        left = 0;
        right = width;
    }
    if (layout == PixelLayout::i420) {
        // Chroma comes from whole 2x2 blocks.
        left &= ~std::int64_t{1};
        top &= ~std::int64_t{1};
        right += right & 1;
        bottom += bottom & 1;
    }
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width);
    bottom = std::min<std::int64_t>(bottom, height);
    if (left >= right || top >= bottom) return {};
    return Rect{left, top, right - left, bottom - top};
}

}  // namespace tidewell
