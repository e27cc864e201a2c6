#include "core/capture/picture_scaling.h"

#include <libyuv/convert.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

namespace tidewell {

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

}  // namespace tidewell
