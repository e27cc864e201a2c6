/*
 * Draws into a small grey canvas and checks single bytes to show that blackOut and drawCursor clip
 * to the view and write the right channels. Every byte of a canvas starts at 100, so one that
 * still reads 100 counts as untouched. Pixels lie in memory as blue, green, red, alpha.
 */
#include "core/capture/picture_drawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tidewell {
namespace {

struct Canvas {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(8 * 6 * 4, 100);
    BgraView view() { return {bytes.data(), 8 * 4, 8, 6}; }
    const std::uint8_t* at(int x, int y) const { return &bytes[std::size_t(y * 8 + x) * 4]; }
};

TEST(BlackOut, FillsOnlyTheClippedRectangle) {
    Canvas canvas;
    // Spans x -2 to 1 and y 4 to 13; only x 0 to 1 and y 4 to 5 are in view, so four pixels turn
    // black with alpha 255.
    blackOut(canvas.view(), Rect{-2, 4, 4, 10});  // sticks out left and bottom
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x < 2 && y >= 4;
            EXPECT_EQ(canvas.at(x, y)[0], inside ? 0 : 100) << x << "," << y;
            EXPECT_EQ(canvas.at(x, y)[3], inside ? 255 : 100) << x << "," << y;
        }
    }
    blackOut(canvas.view(), Rect{20, 20, 5, 5});  // entirely outside: nothing happens
    EXPECT_EQ(canvas.at(7, 0)[0], 100);
}

TEST(DrawCursor, BlendsPremultipliedPixelsAtTheHotSpotAndClips) {
    CursorImage cursor{2, 2, 1, 1, {}};
    cursor.pixels = {
        0xFF'FF'00'00,  // opaque red
        0x00'00'00'00,  // transparent
        0x80'00'80'00,  // half-covering green, premultiplied
        0xFF'00'00'FF,  // opaque blue
    };
    struct Case { int x, y; };
    for (const Case& c : {Case{3, 3}, Case{0, 0}}) {
        Canvas canvas;
        drawCursor(canvas.view(), cursor, c.x, c.y);
        // The hot spot (1, 1) lands on the given point. At (3, 3) the whole cursor fits; at (0, 0)
        // it starts at (-1, -1) and only the blue pixel is left.
        const int ox = c.x - 1, oy = c.y - 1;
        const auto inView = [](int x, int y) { return x >= 0 && y >= 0 && x < 8 && y < 6; };
        if (inView(ox, oy)) {
            EXPECT_EQ(canvas.at(ox, oy)[2], 255);  // red
            EXPECT_EQ(canvas.at(ox, oy)[0], 0);
        }
        if (inView(ox + 1, oy)) {
            EXPECT_EQ(canvas.at(ox + 1, oy)[0], 100);  // untouched
        }
        if (inView(ox, oy + 1)) {
            // The source is added as it is to 127/255 of the grey. With + 127 for rounding that
            // share is 50, so green is 128 + 50 = 178 and blue 50.
            EXPECT_EQ(canvas.at(ox, oy + 1)[1], 0x80 + (100 * 127 + 127) / 255);  // green over grey
            EXPECT_EQ(canvas.at(ox, oy + 1)[0], (100 * 127 + 127) / 255);
        }
        EXPECT_EQ(canvas.at(ox + 1, oy + 1)[0], 255);  // blue, always inside
        EXPECT_EQ(canvas.at(ox + 1, oy + 1)[2], 0);
    }
}

}  // namespace
}  // namespace tidewell
