/*
 * Brings 32-bit pixels of eight byte orders into the two forms used for capture: rows of blue,
 * green, red, alpha bytes for screen areas, and one word a pixel for cursor shapes. A separate
 * helper sets part of such a screen aside and puts it back, with save before restore on the same
 * view. Screen rectangles are clipped first, so one lying wholly outside touches no pixels.
 */
#include "linux/common/pipewire/pixel_order.h"

#include <libyuv/convert_argb.h>

#include <algorithm>

namespace tidewell::common {

namespace {

// Byte positions of blue, green, red and alpha (-1: none) within one pixel.
struct Channels {
    int b, g, r, a;
};

Channels channelsOf(PixelOrder order) {
    switch (order) {
    case PixelOrder::bgrx: return {0, 1, 2, -1};
    case PixelOrder::bgra: return {0, 1, 2, 3};
    case PixelOrder::rgbx: return {2, 1, 0, -1};
    case PixelOrder::rgba: return {2, 1, 0, 3};
    case PixelOrder::xrgb: return {3, 2, 1, -1};
    case PixelOrder::argb: return {3, 2, 1, 0};
    case PixelOrder::xbgr: return {1, 2, 3, -1};
    case PixelOrder::abgr: return {1, 2, 3, 0};
    }
    // Reached only by a value outside the enumeration, which is then read as bgrx.
    return {0, 1, 2, -1};
}

}  // namespace

// Clipping trusts the frame's stated width, height and stride, so the caller must have checked
// that the memory behind pixels really holds them. An area at x -10 and 50 wide copies columns 0
// to 39.
void copyArea(const SourceFrame& frame, Rect area, BgraView view) {
    const std::int64_t right = std::min<std::int64_t>({area.x + area.width, frame.width, view.width});
    const std::int64_t bottom = std::min<std::int64_t>({area.y + area.height, frame.height, view.height});
    const std::int64_t left = std::max<std::int64_t>(area.x, 0), top = std::max<std::int64_t>(area.y, 0);
    if (left >= right || top >= bottom) return;
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
    const std::uint8_t* from = frame.pixels + top * frame.stride + left * 4;
    std::uint8_t* to = view.pixels + top * view.stride + left * 4;
    // libyuv names layouts by the 32-bit word, little-endian: its "ARGB" is bytes B, G, R, A.
    switch (frame.order) {
    // Layouts with and without alpha share a conversion, so the fourth byte in the view is
    // whatever the producer sent, not a forced 255.
    case PixelOrder::bgrx:
    case PixelOrder::bgra: libyuv::ARGBCopy(from, frame.stride, to, view.stride, w, h); return;
    case PixelOrder::rgbx:
    case PixelOrder::rgba: libyuv::ABGRToARGB(from, frame.stride, to, view.stride, w, h); return;
    case PixelOrder::xrgb:
    case PixelOrder::argb: libyuv::BGRAToARGB(from, frame.stride, to, view.stride, w, h); return;
    case PixelOrder::xbgr:
    case PixelOrder::abgr: libyuv::RGBAToARGB(from, frame.stride, to, view.stride, w, h); return;
    }
}

CursorImage cursorImageOf(const SourceFrame& bitmap, int hotX, int hotY) {
    CursorImage image{bitmap.width, bitmap.height, hotX, hotY, {}};
    image.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
    const Channels c = channelsOf(bitmap.order);
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* row = bitmap.pixels + y * bitmap.stride;
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint8_t* p = row + x * 4;
            // No alpha channel means fully opaque, and the limit below then changes nothing. With
            // alpha 128, red 200, green 64 and blue 0, red drops to 128 and the word is
            // 0x80804000.
            const std::uint32_t a = c.a < 0 ? 255u : p[c.a];
            const std::uint32_t r = std::min<std::uint32_t>(p[c.r], a), g = std::min<std::uint32_t>(p[c.g], a),
                                b = std::min<std::uint32_t>(p[c.b], a);
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) + static_cast<std::size_t>(x)] =
                a << 24 | r << 16 | g << 8 | b;
        }
    }
    return image;
}

}  // namespace tidewell::common

namespace tidewell::common {

namespace {

// Yields an empty rectangle, never a negative width that would turn into a huge size in save().
Rect clipped(Rect area, const BgraView& view) {
    const std::int64_t left = std::max<std::int64_t>(area.x, 0), top = std::max<std::int64_t>(area.y, 0);
    const std::int64_t right = std::min<std::int64_t>(area.x + area.width, view.width);
    const std::int64_t bottom = std::min<std::int64_t>(area.y + area.height, view.height);
    if (left >= right || top >= bottom) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

// Replaces anything saved earlier. Rows are packed without the view's padding: a 24 by 24 area at
// x -8 keeps 16 columns, 64 bytes a row and 1536 in all.
void SavedArea::save(BgraView view, Rect area) {
    area_ = clipped(area, view);
    const auto row = static_cast<std::size_t>(area_.width) * 4;
    bytes_.resize(row * static_cast<std::size_t>(area_.height));
    for (std::int64_t y = 0; y < area_.height; ++y)
        std::copy_n(view.pixels + (area_.y + y) * view.stride + area_.x * 4, row, bytes_.data() + static_cast<std::size_t>(y) * row);
}

// Needs a view of the size given to save(), as the area is not clipped again.
void SavedArea::restore(BgraView view) {
    const auto row = static_cast<std::size_t>(area_.width) * 4;
    for (std::int64_t y = 0; y < area_.height; ++y)
        std::copy_n(bytes_.data() + static_cast<std::size_t>(y) * row, row, view.pixels + (area_.y + y) * view.stride + area_.x * 4);
    // Forgetting the area makes a further restore without a save write nothing, instead of putting
    // old pixels over newer ones.
    area_ = {};
}

}  // namespace tidewell::common
