#pragma once
// One negotiated PipeWire video stream's buffers read into a copy of the screen of our own: the
// damaged areas of each buffer (all of it when the producer sends no damage), and the cursor
// metadata. Buffers rotate and a change is reported against the previous frame, not against
// what a buffer held before, so only a copy that every buffer updates in turn is whole.
// Everything in a buffer comes from another process and is checked against its own sizes.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/capture/picture_drawing.h"
#include "core/platform/geometry.h"
#include "linux/common/pipewire/pixel_order.h"

struct spa_buffer;

namespace tidewell::common {

struct VideoFormat {
    int width = 0;
    int height = 0;
    PixelOrder order = PixelOrder::bgrx;
};

// The producer's pixel format (an spa_video_format), when we read it.
std::optional<PixelOrder> pixelOrderOf(std::uint32_t videoFormat);

// What one buffer brought.
struct BufferContents {
    bool damaged = false;      // pixels of the copy changed
    bool cursorSeen = false;   // it carried cursor metadata; `pointer` is then where it is
    std::optional<Point> pointer;  // the hot spot, frame pixels; none when the pointer is elsewhere
    std::optional<CursorImage> cursor;  // a new shape
};

// Cursor bitmaps larger than this on a side are ignored.
inline constexpr int largestCursor = 512;

class FrameReader {
public:
    explicit FrameReader(VideoFormat format);
    BufferContents read(const spa_buffer& buffer);
    // The copy: the whole frame once a first buffer with pixels arrived.
    BgraView view() { return {mirror_.data(), format_.width * 4, format_.width, format_.height}; }
    const VideoFormat& format() const { return format_; }

private:
    bool readPixels(const spa_buffer& buffer);
    void readCursor(const spa_buffer& buffer, BufferContents& contents) const;

    VideoFormat format_;
    std::vector<std::uint8_t> mirror_;
    std::vector<Rect> damage_;
    bool filled_ = false;
};

}  // namespace tidewell::common
