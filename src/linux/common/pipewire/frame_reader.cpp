#include "linux/common/pipewire/frame_reader.h"

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

namespace tidewell::common {

std::optional<PixelOrder> pixelOrderOf(std::uint32_t videoFormat) {
    switch (videoFormat) {
    case SPA_VIDEO_FORMAT_BGRx: return PixelOrder::bgrx;
    case SPA_VIDEO_FORMAT_BGRA: return PixelOrder::bgra;
    case SPA_VIDEO_FORMAT_RGBx: return PixelOrder::rgbx;
    case SPA_VIDEO_FORMAT_RGBA: return PixelOrder::rgba;
    case SPA_VIDEO_FORMAT_xRGB: return PixelOrder::xrgb;
    case SPA_VIDEO_FORMAT_ARGB: return PixelOrder::argb;
    case SPA_VIDEO_FORMAT_xBGR: return PixelOrder::xbgr;
    case SPA_VIDEO_FORMAT_ABGR: return PixelOrder::abgr;
    default: return std::nullopt;
    }
}

FrameReader::FrameReader(VideoFormat format)
    : format_(format), mirror_(static_cast<std::size_t>(format.width) * 4 * static_cast<std::size_t>(format.height)) {}

BufferContents FrameReader::read(const spa_buffer& buffer) {
    BufferContents contents;
    contents.damaged = readPixels(buffer);
    readCursor(buffer, contents);
    return contents;
}

// False when the buffer carries no picture: a cursor-only update, a corrupted frame, or one
// whose sizes do not hold the negotiated frame.
bool FrameReader::readPixels(const spa_buffer& buffer) {
    if (buffer.n_datas < 1 || !buffer.datas) return false;
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
    if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return false;
    const spa_data& data = buffer.datas[0];
    if (!data.data || !data.chunk || data.maxsize == 0) return false;
    const spa_chunk& chunk = *data.chunk;
    if (chunk.size == 0 || (chunk.flags & SPA_CHUNK_FLAG_CORRUPTED)) return false;
    const std::uint64_t offset = chunk.offset % data.maxsize;
    const std::uint64_t size = std::min<std::uint64_t>(chunk.size, data.maxsize - offset);
    const std::int64_t rowBytes = static_cast<std::int64_t>(format_.width) * 4;
    const std::int64_t stride = chunk.stride == 0 ? rowBytes : chunk.stride;
    if (stride < rowBytes || format_.height <= 0) return false;
    if (static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(format_.height - 1) +
            static_cast<std::uint64_t>(rowBytes) > size)
        return false;
    const SourceFrame frame{static_cast<const std::uint8_t*>(data.data) + offset, static_cast<int>(stride),
                            format_.width, format_.height, format_.order};

    damage_.clear();
    const spa_meta* damage = spa_buffer_find_meta(&buffer, SPA_META_VideoDamage);
    if (damage && filled_) {
        const spa_meta_region* region;
        spa_meta_for_each(region, damage) {
            if (!spa_meta_region_is_valid(region)) break;
            damage_.push_back(Rect{region->region.position.x, region->region.position.y, region->region.size.width,
                                   region->region.size.height});
        }
    }
    // No damage listed: the whole frame may have changed.
    if (damage_.empty()) damage_.push_back(Rect{0, 0, format_.width, format_.height});
    for (const Rect& area : damage_) copyArea(frame, area, view());
    filled_ = true;
    return true;
}

void FrameReader::readCursor(const spa_buffer& buffer, BufferContents& contents) const {
    const spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_Cursor);
    if (!meta || !meta->data || meta->size < sizeof(spa_meta_cursor)) return;
    const auto* cursor = static_cast<const spa_meta_cursor*>(meta->data);
    contents.cursorSeen = true;
    // An id of 0: the producer has no cursor on this stream now.
    if (!spa_meta_cursor_is_valid(cursor)) return;
    contents.pointer = Point{static_cast<double>(cursor->position.x), static_cast<double>(cursor->position.y)};
    if (cursor->bitmap_offset < sizeof(spa_meta_cursor) ||
        std::uint64_t{cursor->bitmap_offset} + sizeof(spa_meta_bitmap) > meta->size)
        return;  // the shape did not change
    const auto* base = static_cast<const std::uint8_t*>(meta->data);
    const auto* bitmap = reinterpret_cast<const spa_meta_bitmap*>(base + cursor->bitmap_offset);
    if (!spa_meta_bitmap_is_valid(bitmap)) return;
    if (bitmap->offset == 0) {  // shown as nothing
        contents.cursor = CursorImage{};
        return;
    }
    const std::optional<PixelOrder> order = pixelOrderOf(bitmap->format);
    const std::uint64_t width = bitmap->size.width, height = bitmap->size.height;
    if (!order || width == 0 || height == 0 || width > largestCursor || height > largestCursor) return;
    const std::uint64_t room = meta->size - cursor->bitmap_offset;
    const std::int64_t stride = bitmap->stride == 0 ? static_cast<std::int64_t>(width * 4) : bitmap->stride;
    if (bitmap->offset < sizeof(spa_meta_bitmap) || stride < static_cast<std::int64_t>(width * 4) ||
        bitmap->offset + static_cast<std::uint64_t>(stride) * (height - 1) + width * 4 > room)
        return;
    const SourceFrame pixels{reinterpret_cast<const std::uint8_t*>(bitmap) + bitmap->offset, static_cast<int>(stride),
                             static_cast<int>(width), static_cast<int>(height), *order};
    contents.cursor = cursorImageOf(pixels, cursor->hotspot.x, cursor->hotspot.y);
}

}  // namespace tidewell::common
