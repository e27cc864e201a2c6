#include "linux/common/video/turbojpeg_writer.h"

#include <gtest/gtest.h>

#include <libyuv/convert.h>

#include <cstring>

#include "decoding/decoding.h"

namespace tidewell::common {
namespace {

Picture bgraPattern(int width, int height) {
    Picture picture(PixelLayout::bgra, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = picture.plane(0) + y * picture.stride(0) + x * 4;
            // Smooth colour, hard-edged brightness: what text on a desktop looks like to JPEG.
            const int edge = (x / 16 + y / 16) % 2 ? 60 : 0;
            px[0] = static_cast<std::uint8_t>(x * 180 / width + edge);
            px[1] = static_cast<std::uint8_t>(y * 180 / height + edge);
            px[2] = static_cast<std::uint8_t>(100 + edge);
            px[3] = 255;
        }
    }
    return picture;
}

testing::Image imageOf(const Picture& bgra) {
    testing::Image image{bgra.width(), bgra.height(), {}};
    image.bgra.assign(bgra.plane(0), bgra.plane(0) + bgra.stride(0) * bgra.height());
    return image;
}

TEST(TurboJpeg, QualityScaleMapsLinearlyOntoOneToHundred) {
    struct Case { double scale; int quality; };
    for (const Case& c : {Case{0.46, 46}, Case{0.72, 72}, Case{0.88, 88}, Case{0, 1}, Case{1, 100}, Case{1.5, 100}, Case{-1, 1}}) {
        EXPECT_EQ(turboJpegQuality(c.scale), c.quality) << c.scale;
    }
}

TEST(TurboJpeg, BgraAndI420PicturesComeBackCloseAtThePictureSize) {
    const Picture bgra = bgraPattern(640, 360);
    Picture i420(PixelLayout::i420, 640, 360);
    libyuv::ARGBToI420(bgra.plane(0), bgra.stride(0), i420.plane(0), i420.stride(0), i420.plane(1), i420.stride(1),
                       i420.plane(2), i420.stride(2), 640, 360);
    auto writer = makeTurboJpegWriter();
    ASSERT_TRUE(writer);
    struct Case { const Picture* picture; double quality; double floor; };
    // Measured here: about 50 dB at 0.88, 46 through I420 (the colour round trip), 43 at 0.46.
    // The floors sit a few dB below: a wrong pixel format, swapped channels or a wrong size
    // fall far under 20 dB.
    for (const Case& c : {Case{&bgra, 0.88, 44}, Case{&i420, 0.88, 40}, Case{&bgra, 0.46, 38}}) {
        auto jpeg = writer->write(*c.picture, c.quality);
        ASSERT_TRUE(jpeg);
        ASSERT_GE(jpeg->size(), 4u);
        EXPECT_EQ((*jpeg)[0], 0xFF);
        EXPECT_EQ((*jpeg)[1], 0xD8);
        auto decoded = testing::decodeJpeg(*jpeg);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 640);
        EXPECT_EQ(decoded->height, 360);
        EXPECT_GT(testing::psnr(*decoded, imageOf(bgra)), c.floor) << c.quality;
    }
    // A higher quality costs more bytes.
    EXPECT_GT(writer->write(bgra, 0.88)->size(), writer->write(bgra, 0.46)->size());
}

}  // namespace
}  // namespace tidewell::common
