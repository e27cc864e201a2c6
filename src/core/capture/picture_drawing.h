#pragma once
// Pixel work on a BGRA screen grab before it is scaled: the host's own windows blacked out and
// the pointer drawn in. Coordinates are those of the grab (0, 0 = its top-left corner).
#include <cstdint>
#include <vector>

#include "core/platform/geometry.h"
#include "core/platform/picture.h"

namespace tidewell {

struct BgraView {
    std::uint8_t* pixels;
    int stride;  // bytes per row
    int width;
    int height;
};

// A cursor image: premultiplied ARGB words, row by row, hot spot inside it.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels;
};

// Opaque black over `area`, clipped to the view.
void blackOut(BgraView view, Rect area);

// The cursor with its hot spot at (x, y), blended over the view and clipped to it.
void drawCursor(BgraView view, const CursorImage& cursor, int x, int y);

}  // namespace tidewell
