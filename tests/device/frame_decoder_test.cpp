// The viewer's frame decoding: the host's H.264 and JPEG frames become pictures, and a stream
// it cannot decode asks for JPEG once, not on every frame.
#include <gtest/gtest.h>

#include <libyuv/convert.h>

#include "decoding/decoding.h"
#include "device/viewer/frame_decoder.h"
#include "linux/common/video/turbojpeg_writer.h"
#include "linux/common/video/x264_compressor.h"

namespace tidewell::device {
namespace {

constexpr int w = 320, h = 192;

testing::Image pattern(int step) {
    testing::Image image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &image.bgra[(std::size_t(y) * w + std::size_t(x)) * 4];
            const bool block = ((x + step * 8) / 32 + y / 32) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(block ? 210 : 40 + x / 4);
            p[1] = static_cast<std::uint8_t>(block ? 60 : 30 + y);
            p[2] = static_cast<std::uint8_t>(block ? 90 : 200);
            p[3] = 255;
        }
    return image;
}

Picture i420Of(const testing::Image& image) {
    Picture p(PixelLayout::i420, w, h);
    libyuv::ARGBToI420(image.bgra.data(), w * 4, p.plane(0), p.stride(0), p.plane(1), p.stride(1), p.plane(2),
                       p.stride(2), w, h);
    return p;
}

// In the host's layout: mark, parameter set lengths, parameter sets, length-prefixed units.
Bytes wireFrame(const H264Output& out) {
    Bytes frame{0x48, 0, static_cast<std::uint8_t>(out.sps.size()), 0, static_cast<std::uint8_t>(out.pps.size())};
    frame.insert(frame.end(), out.sps.begin(), out.sps.end());
    frame.insert(frame.end(), out.pps.begin(), out.pps.end());
    frame.insert(frame.end(), out.data.begin(), out.data.end());
    return frame;
}

TEST(FrameDecoder, HostFramesBecomeTheirPictures) {
    FrameDecoder decoder;
    auto compressor = common::makeX264Compressor(H264Settings{w, h, 2'000'000, 60, 45, 2}, common::defaultX264Preset);
    for (int i = 0; i < 5; ++i) {
        const auto source = pattern(i);
        const auto out = compressor->encode(i420Of(source), i / 60.0);
        ASSERT_TRUE(out);
        const auto result = decoder.decode(wireFrame(*out));
        ASSERT_TRUE(result.image) << "frame " << i;
        EXPECT_EQ(result.image->width, w);
        EXPECT_EQ(result.image->height, h);
        EXPECT_GT(testing::psnr(*result.image, source), 30) << "frame " << i;
        EXPECT_FALSE(result.askForJpeg);
    }
    const auto source = pattern(9);
    const auto jpeg = common::makeTurboJpegWriter()->write(i420Of(source), 0.88);
    ASSERT_TRUE(jpeg);
    const auto result = decoder.decode(*jpeg);
    ASSERT_TRUE(result.image);
    // Measured about 28 dB (halved colour resolution on hard colour edges); swapped channels or
    // a wrong size fall far below.
    EXPECT_GT(testing::psnr(*result.image, source), 25);
    EXPECT_FALSE(decoder.askedForJpeg());
}

TEST(FrameDecoder, AStreamThatCannotBeDecodedAsksForJpegOnce) {
    const Bytes broken[] = {
        {0x48, 0, 1, 0, 1, 0x67, 0x68, 0, 0, 0, 9, 0x65},  // a unit longer than the frame
        {0x48, 0, 1, 0, 1, 0x67, 0x68, 0, 0, 0, 2, 0x65, 0x88},  // parameter sets that are no such thing
    };
    for (const Bytes& frame : broken) {
        FrameDecoder decoder;
        const auto first = decoder.decode(frame);
        EXPECT_FALSE(first.image);
        EXPECT_TRUE(first.askForJpeg);
        EXPECT_FALSE(decoder.decode(frame).askForJpeg) << "asked once only";
        EXPECT_TRUE(decoder.askedForJpeg());
    }
    FrameDecoder decoder;
    EXPECT_FALSE(decoder.decode(Bytes{0xFF, 0xD8, 0x00}).image) << "a broken JPEG is no picture";
    EXPECT_FALSE(decoder.decode(Bytes{0x01, 0x02}).askForJpeg) << "neither H.264 nor JPEG";
    EXPECT_FALSE(decoder.askedForJpeg());
}

}  // namespace
}  // namespace tidewell::device
