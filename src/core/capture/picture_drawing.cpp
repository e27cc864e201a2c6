/*
 * Both functions edit the caller's pixels in place and first cut their work down to what lies
 * inside the view, so the pixel loops need no bounds tests and a shape wholly outside touches
 * nothing.
 */
#include "core/capture/picture_drawing.h"

#include <algorithm>

namespace tidewell {

void blackOut(BgraView view, Rect area) {
    const auto left = std::max<std::int64_t>(area.x, 0), top = std::max<std::int64_t>(area.y, 0);
    // Measured from the unclipped x: x = -10 with width 30 fills columns 0 to 19.
    const auto right = std::min<std::int64_t>(area.x + area.width, view.width);
    const auto bottom = std::min<std::int64_t>(area.y + area.height, view.height);
    if (left >= right || top >= bottom) return;
    for (auto y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(view.pixels + y * view.stride);
        std::fill(row + left, row + right, 0xFF000000u);
    }
}

void drawCursor(BgraView view, const CursorImage& cursor, int x, int y) {
    const int originX = x - cursor.hotX, originY = y - cursor.hotY;
    // Range in cursor columns: an originX of -3 starts at column 3, which lands on view column 0.
    const int fromX = std::max(0, -originX), toX = std::min(cursor.width, view.width - originX);
    const int fromY = std::max(0, -originY), toY = std::min(cursor.height, view.height - originY);
    for (int cy = fromY; cy < toY; ++cy) {
        std::uint8_t* row = view.pixels + (originY + cy) * view.stride;
        for (int cx = fromX; cx < toX; ++cx) {
            const std::uint32_t p = cursor.pixels[static_cast<std::size_t>(cy * cursor.width + cx)];
            const std::uint32_t alpha = p >> 24;
            if (alpha == 0) continue;
            std::uint8_t* d = row + (originX + cx) * 4;
            // Premultiplied colour never exceeds alpha, so the sum fits a byte: 128 at alpha 128
            // over 255 gives 128 + 127 = 255.
            const std::uint32_t keep = 255 - alpha;
            // Premultiplied source over destination: s + d * (1 - a).
            d[0] = static_cast<std::uint8_t>((p & 0xFF) + (d[0] * keep + 127) / 255);
            d[1] = static_cast<std::uint8_t>(((p >> 8) & 0xFF) + (d[1] * keep + 127) / 255);
            d[2] = static_cast<std::uint8_t>(((p >> 16) & 0xFF) + (d[2] * keep + 127) / 255);
            d[3] = 0xFF;
        }
    }
}

}  // namespace tidewell
