/*
 * Copies a Picture of either layout into a tightly packed BGRA Image, so that tests can compare it
 * with decoded frames.
 */
#include "decoding/picture_image.h"

#include <libyuv/convert_argb.h>

#include <algorithm>

namespace tidewell::testing {

Image imageOf(const Picture& picture) {
    Image image{picture.width(), picture.height(),
                std::vector<std::uint8_t>(std::size_t(picture.width()) * 4 * std::size_t(picture.height()))};
    if (picture.layout() == PixelLayout::bgra) {
        // Copies row by row because the source stride may exceed width * 4.
        for (int y = 0; y < picture.height(); ++y)
            std::copy_n(picture.plane(0) + y * picture.stride(0), picture.width() * 4,
                        image.bgra.data() + std::size_t(y) * std::size_t(picture.width()) * 4);
    } else {
        // libyuv's ARGB is stored as B, G, R, A in memory, which matches Image.
        libyuv::I420ToARGB(picture.plane(0), picture.stride(0), picture.plane(1), picture.stride(1), picture.plane(2),
                           picture.stride(2), image.bgra.data(), picture.width() * 4, picture.width(), picture.height());
    }
    return image;
}

}  // namespace tidewell::testing
