#pragma once
// The 32-bit pixel layouts a PipeWire video producer may send, and their translation into the
// BGRA view the picture stage reads. Areas are clipped to both sides, so a producer's rectangles
// are safe to pass through unchecked.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/capture/picture_drawing.h"
#include "core/platform/geometry.h"

namespace tidewell::common {

// Named by the bytes of one pixel in memory; x is a byte to ignore.
enum class PixelOrder { bgrx, bgra, rgbx, rgba, xrgb, argb, xbgr, abgr };

// A frame of the producer's in memory.
struct SourceFrame {
    const std::uint8_t* pixels = nullptr;
    int stride = 0;  // bytes per row
    int width = 0;
    int height = 0;
    PixelOrder order = PixelOrder::bgrx;
};

// Copies `area` of the frame to the same place in the view, clipped to both.
void copyArea(const SourceFrame& frame, Rect area, BgraView view);

// A cursor bitmap in premultiplied form (what GNOME and KDE send), as the picture stage's
// words. Every channel is kept at most its alpha, so a bitmap that breaks the premultiplied
// rule cannot overflow the blend.
CursorImage cursorImageOf(const SourceFrame& bitmap, int hotX, int hotY);

}  // namespace tidewell::common

namespace tidewell::common {

// A rectangle of a view set aside and put back, so what is drawn over it for one picture (the
// cursor) leaves the view as it was.
class SavedArea {
public:
    void save(BgraView view, Rect area);
    void restore(BgraView view);

private:
    Rect area_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tidewell::common
