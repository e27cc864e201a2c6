// Reading one PipeWire buffer into the screen copy, with buffers built by hand: what another
// process may send wrong is refused without a read outside the buffer, and what is right lands.
#include "linux/common/pipewire/frame_reader.h"

#include <gtest/gtest.h>
#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <algorithm>
#include <cstring>

namespace tidewell::common {
namespace {

// At four bytes a pixel, a row is 32 bytes and the frame 128. The sizes in the cases below are
// measured against these.
constexpr int W = 8, H = 4;

// One buffer: pixels and metadata in vectors sized exactly as declared, so that any read past
// a declared size is a read past the vector (which ASan reports).
struct HandBuffer {
    std::vector<std::uint8_t> pixels;
    spa_chunk chunk{};
    // `data` points at `pixels` and `chunk`, and `buffer` at `data` and `metas`, all within this
    // object. A copy would still point into the original, so it is used where it was made.
    spa_data data{};
    spa_meta_header header{};
    std::vector<std::uint8_t> cursorMeta;
    std::size_t cursorBytes = 0;  // declared; the vector may hold more for the headers written
    std::vector<spa_meta_region> damage;
    std::vector<spa_meta> metas;
    spa_buffer buffer{};

    // Starts out as a buffer that is right in every respect: offset 0, the whole size, rows
    // without padding, no flags. A test then spoils just what it is about.
    explicit HandBuffer(std::uint8_t fill, std::size_t bytes = W * 4 * H) : pixels(bytes, fill) {
        chunk = spa_chunk{0, std::uint32_t(bytes), W * 4, 0};
        data.type = SPA_DATA_MemFd;
        data.maxsize = std::uint32_t(bytes);
        data.data = pixels.data();
        data.chunk = &chunk;
    }
    spa_buffer& build() {
        // The list is made anew on each call, because `damage` and `cursorMeta` may have been
        // filled or moved in memory since the last one. Call this after the changes, right before
        // reading.
        metas.clear();
        metas.push_back(spa_meta{SPA_META_Header, sizeof(header), &header});
        if (!damage.empty())
            metas.push_back(spa_meta{SPA_META_VideoDamage, std::uint32_t(damage.size() * sizeof(spa_meta_region)), damage.data()});
        if (!cursorMeta.empty())
            metas.push_back(spa_meta{SPA_META_Cursor, std::uint32_t(cursorBytes), cursorMeta.data()});
        buffer = spa_buffer{std::uint32_t(metas.size()), 1, metas.data(), &data};
        return buffer;
    }
    spa_meta_cursor& cursor() { return *reinterpret_cast<spa_meta_cursor*>(cursorMeta.data()); }
    // Finds the bitmap where withCursor() put it, whatever `bitmap_offset` says now, so a test can
    // spoil that offset and still reach the header.
    spa_meta_bitmap& bitmap() { return *reinterpret_cast<spa_meta_bitmap*>(cursorMeta.data() + sizeof(spa_meta_cursor)); }
    // Cursor metadata of `bytes` in all, with a bitmap of side x side RGBA right after.
    void withCursor(std::size_t bytes, std::uint32_t side) {
        // Room for both headers even when fewer bytes are declared, since the lines below write to
        // both. Only `cursorBytes` is told to the reader.
        cursorMeta.assign(std::max(bytes, sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)), 0);
        cursorBytes = bytes;
        cursor().id = 1;
        cursor().position = spa_point{3, 2};
        cursor().hotspot = spa_point{1, 1};
        // The two offsets have different origins: this one counts from the start of the cursor
        // header, the bitmap's own `offset` from the start of the bitmap header. Together they put
        // the pixels at `bitmapStart`.
        cursor().bitmap_offset = sizeof(spa_meta_cursor);
        bitmap().format = SPA_VIDEO_FORMAT_RGBA;
        bitmap().size = spa_rectangle{side, side};
        bitmap().stride = std::int32_t(side * 4);
        bitmap().offset = sizeof(spa_meta_bitmap);
    }
};

constexpr std::size_t bitmapStart = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap);

// The first pixel's blue. The refusal test fills its buffers with 0x77, so a 0 here shows that
// nothing was copied.
std::uint8_t firstByte(FrameReader& reader) { return reader.view().pixels[0]; }

TEST(FrameReader, BuffersWhoseSizesDoNotHoldTheFrameAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(HandBuffer&);
    };
    // Against 128 bytes of frame: a stride of 28 is less than the 32 of a row; with 36 the last
    // row would end at 3 x 36 + 32 = 140; an offset of 4 leaves 124; and a `maxsize` of 124 is
    // less than the chunk claims.
    const Case cases[] = {
        {"no data", [](HandBuffer& b) { b.data.data = nullptr; }},
        {"no chunk", [](HandBuffer& b) { b.data.chunk = nullptr; }},
        {"empty chunk (cursor only)", [](HandBuffer& b) { b.chunk.size = 0; }},
        {"corrupted chunk", [](HandBuffer& b) { b.chunk.flags = SPA_CHUNK_FLAG_CORRUPTED; }},
        {"corrupted header", [](HandBuffer& b) { b.header.flags = SPA_META_HEADER_FLAG_CORRUPTED; }},
        {"chunk one byte short", [](HandBuffer& b) { b.chunk.size = W * 4 * H - 1; }},
        {"stride under a row", [](HandBuffer& b) { b.chunk.stride = W * 4 - 4; }},
        {"stride past the end", [](HandBuffer& b) { b.chunk.stride = W * 4 + 4; }},
        {"negative stride", [](HandBuffer& b) { b.chunk.stride = -W * 4; }},
        {"offset leaves too little", [](HandBuffer& b) { b.chunk.offset = 4; }},
        {"size beyond the memory", [](HandBuffer& b) { b.data.maxsize = W * 4 * H - 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, so that its copy is still all zero and a frame accepted by
        // mistake can't hide behind an earlier one.
        FrameReader reader({W, H, PixelOrder::bgrx});
        HandBuffer buffer(0x77);
        c.spoil(buffer);
        EXPECT_FALSE(reader.read(buffer.build()).damaged);
        EXPECT_EQ(firstByte(reader), 0);
    }
}

TEST(FrameReader, AnOffsetIsTakenWithinTheMemoryAndAWholeFrameLands) {
    FrameReader reader({W, H, PixelOrder::rgbx});
    HandBuffer buffer(0, W * 4 * H + 8);
    // The first 8 bytes stay zero. A reader that ignored the offset would begin with two black
    // pixels and fail at i = 0.
    for (std::size_t i = 8; i < buffer.pixels.size(); i += 4) {
        buffer.pixels[i] = 10;      // red
        buffer.pixels[i + 1] = 20;  // green
        buffer.pixels[i + 2] = 30;  // blue
    }
    // The memory is 128 + 8 = 136 bytes and the offset 144, so it is taken as 144 mod 136 = 8.
    // From there exactly one frame is left.
    buffer.chunk.offset = 8 + W * 4 * H + 8;  // wraps to 8
    EXPECT_TRUE(reader.read(buffer.build()).damaged);
    const BgraView view = reader.view();
    for (int i = 0; i < W * H; ++i) {
        // Blue comes first in the copy, whatever the order in the buffer: red 10, green 20, blue
        // 30 are found as 30, 20, 10.
        ASSERT_EQ(view.pixels[i * 4], 30) << i;
        ASSERT_EQ(view.pixels[i * 4 + 1], 20) << i;
        ASSERT_EQ(view.pixels[i * 4 + 2], 10) << i;
    }
}

TEST(FrameReader, DamageCountsOnlyOnceTheCopyIsWhole) {
    FrameReader reader({W, H, PixelOrder::bgrx});
    HandBuffer first(0x11);
    // One pixel of damage on the very first frame. Followed to the letter, it would leave the rest
    // of the copy without content.
    first.damage = {spa_meta_region{{{0, 0}, {1, 1}}}};
    reader.read(first.build());
    EXPECT_EQ(reader.view().pixels[W * 4 * H - 1], 0x11);  // the first frame is taken whole
    HandBuffer second(0x22);
    // The buffer is 0x22 everywhere, but only the 2 x 2 area at (2, 1) may be taken from it. The
    // full-frame region behind the empty entry would change every pixel if the reader went on past
    // the end of the list.
    second.damage = {spa_meta_region{{{2, 1}, {2, 2}}}, spa_meta_region{}, spa_meta_region{{{0, 0}, {8, 4}}}};
    reader.read(second.build());
    const BgraView view = reader.view();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;  // the list ends at the empty entry
            ASSERT_EQ(view.pixels[y * view.stride + x * 4], inside ? 0x22 : 0x11) << x << "," << y;
        }
}

TEST(FrameReader, CursorMetadataThatOverrunsItsSizeKeepsTheShape) {
    struct Case {
        const char* name;
        std::size_t bytes;
        void (*spoil)(HandBuffer&);
    };
    // Both headers and 4 x 4 pixels of 4 bytes, 64 in all: the least that holds the bitmap of
    // withCursor(c.bytes, 4).
    const std::size_t exact = bitmapStart + 4 * 4 * 4;
    // The far pixel offset is chosen for overflow: in 32 bits, 0xFFFFFFF0 + 64 wraps round to 48,
    // which would look as if it fitted. A stride of 20 ends the last row at 3 x 20 + 16 = 76, past
    // the 64 bytes there are.
    const Case cases[] = {
        {"bitmap pixels one byte short", exact - 1, [](HandBuffer&) {}},
        {"bitmap header outside", sizeof(spa_meta_cursor) + 4, [](HandBuffer& b) { b.cursor().bitmap_offset = sizeof(spa_meta_cursor); }},
        {"bitmap offset far out", exact, [](HandBuffer& b) { b.cursor().bitmap_offset = 1u << 30; }},
        {"pixel offset inside the bitmap header", exact, [](HandBuffer& b) { b.bitmap().offset = 4; }},
        {"pixel offset far out", exact, [](HandBuffer& b) { b.bitmap().offset = 0xFFFFFFF0u; }},
        {"stride under a row", exact, [](HandBuffer& b) { b.bitmap().stride = 8; }},
        {"stride past the end", exact, [](HandBuffer& b) { b.bitmap().stride = 20; }},
        {"huge", exact, [](HandBuffer& b) { b.bitmap().size = spa_rectangle{100000, 100000}; }},
        {"unknown format", exact, [](HandBuffer& b) { b.bitmap().format = SPA_VIDEO_FORMAT_NV12; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader({W, H, PixelOrder::bgrx});
        HandBuffer buffer(0);
        buffer.withCursor(c.bytes, 4);
        c.spoil(buffer);
        const BufferContents contents = reader.read(buffer.build());
        EXPECT_TRUE(contents.cursorSeen);
        // No shape in the result means that there is no new one, so whoever draws the cursor keeps
        // the last. It does not mean an empty cursor.
        EXPECT_FALSE(contents.cursor.has_value());
        ASSERT_TRUE(contents.pointer.has_value());  // where it is still counts
        EXPECT_EQ(*contents.pointer, (Point{3, 2}));
    }
}

TEST(FrameReader, CursorShapesArriveAsPremultipliedWordsWithinTheirAlpha) {
    FrameReader reader({W, H, PixelOrder::bgrx});
    HandBuffer buffer(0);
    buffer.withCursor(bitmapStart + 2 * 2 * 4, 2);
    const std::uint8_t rgba[] = {10, 20, 30, 255, /* breaks the premultiplied rule */ 200, 255, 90, 128,
                                 0, 0, 0, 0, 64, 64, 64, 64};
    std::memcpy(buffer.cursorMeta.data() + bitmapStart, rgba, sizeof(rgba));
    BufferContents contents = reader.read(buffer.build());
    ASSERT_TRUE(contents.cursor.has_value());
    EXPECT_EQ(contents.cursor->width, 2);
    EXPECT_EQ(contents.cursor->hotX, 1);
    // Each word is alpha, red, green, blue from the top byte down: 10, 20, 30, 255 becomes
    // 0xFF0A141E. In the second pixel red 200 and green 255 exceed the alpha of 128 and are
    // lowered to it, while blue 90 stays: 0x8080805A.
    EXPECT_EQ(contents.cursor->pixels, (std::vector<std::uint32_t>{0xFF0A141Eu, 0x8080805Au, 0u, 0x40404040u}));

    // A bitmap with no pixels: the cursor is there but shows nothing.
    buffer.bitmap().offset = 0;
    contents = reader.read(buffer.build());
    // A shape of width 0 is still a shape: it replaces the last one with nothing, unlike the
    // missing shape tested next.
    ASSERT_TRUE(contents.cursor.has_value());
    EXPECT_EQ(contents.cursor->width, 0);

    // No bitmap: the shape stays; id 0: the pointer is not on this stream.
    buffer.cursor().bitmap_offset = 0;
    contents = reader.read(buffer.build());
    EXPECT_FALSE(contents.cursor.has_value());
    EXPECT_TRUE(contents.pointer.has_value());
    buffer.cursor().id = 0;
    contents = reader.read(buffer.build());
    EXPECT_TRUE(contents.cursorSeen);
    // The position is still in the metadata, but with id 0 it is not to be used.
    EXPECT_FALSE(contents.pointer.has_value());
}

}  // namespace
}  // namespace tidewell::common
