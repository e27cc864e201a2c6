// Frames from a real libx264 run: the wire layout, parameter sets, key frames, and that
// libavcodec decodes the stream into pictures of the output size that match the input.
#include <gtest/gtest.h>

#include <libyuv/convert.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <string>
#include <vector>

#include "core/capture/capture_settings.h"
#include "core/capture/encoder.h"
#include "decoding/decoding.h"
#include "linux/common/video/x264_compressor.h"

namespace tidewell::common {
namespace {

using testing::H264Decoder;
using testing::Image;
using testing::splitH264Frame;

// A gradient with a bright box that moves with `step`.
Image pattern(int width, int height, int step) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * std::size_t(height))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &image.bgra[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            const bool box = x >= (step * 4) % (width - 40) && x < (step * 4) % (width - 40) + 40 && y >= 20 && y < 60;
            px[0] = box ? 250 : static_cast<std::uint8_t>(x * 255 / width);
            px[1] = box ? 240 : static_cast<std::uint8_t>(y * 255 / height);
            px[2] = box ? 30 : 128;
            px[3] = 255;
        }
    }
    return image;
}

Picture toI420(const Image& image) {
    Picture picture(PixelLayout::i420, image.width, image.height);
    libyuv::ARGBToI420(image.bgra.data(), image.width * 4, picture.plane(0), picture.stride(0), picture.plane(1),
                       picture.stride(1), picture.plane(2), picture.stride(2), image.width, image.height);
    return picture;
}

struct EncodedRun {
    std::vector<Bytes> frames;
    std::vector<Image> inputs;
};

EncodedRun encodeRun(int width, int height, int count, double secondsApart, Quality quality = Quality::balanced) {
    auto encoder = Encoder::create(width, height, quality, x264Compressors());
    EXPECT_TRUE(encoder);
    EncodedRun run;
    if (!encoder) return run;
    for (int i = 0; i < count; ++i) {
        run.inputs.push_back(pattern(width, height, i));
        auto frame = encoder->encode(toI420(run.inputs.back()), 100 + i * secondsApart);
        EXPECT_TRUE(frame) << "frame " << i << " of " << width << "x" << height;
        if (frame) run.frames.push_back(std::move(*frame));
    }
    return run;
}

TEST(X264Frames, EveryFrameCarriesBothParameterSetsAndLengthPrefixedUnits) {
    const EncodedRun run = encodeRun(320, 240, 60, 1.0 / 60);
    ASSERT_EQ(run.frames.size(), 60u);
    std::optional<testing::H264Parts> first;
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes& frame = run.frames[i];
        auto parts = splitH264Frame(frame);  // checks the mark, both lengths and that the units add up
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->sps[0] & 0x1F, 7);
        EXPECT_EQ(parts->pps[0] & 0x1F, 8);
        EXPECT_EQ(parts->sps[1], 77);  // profile_idc: Main
        std::size_t expected = 5 + parts->sps.size() + parts->pps.size();
        for (const auto& nal : parts->nals) expected += 4 + nal.size();
        EXPECT_EQ(frame.size(), expected);
        if (!first) first = parts;
        // Key frame or not, the same prefix as the key frame before it.
        EXPECT_EQ(parts->sps, first->sps);
        EXPECT_EQ(parts->pps, first->pps);
    }
    EXPECT_TRUE(first->key);
    EXPECT_FALSE(splitH264Frame(run.frames[1])->key);
}

TEST(X264Frames, KeyFramesComeAtMostEvery45FramesOrTwoSeconds) {
    struct Case { double apart; int count; int longestGap; };
    for (const Case& c : {Case{1.0 / 60, 120, 45}, Case{0.5, 12, 4}}) {
        SCOPED_TRACE(c.apart);
        const EncodedRun run = encodeRun(160, 120, c.count, c.apart);
        int last = -1, gap = 0;
        for (int i = 0; i < static_cast<int>(run.frames.size()); ++i) {
            if (splitH264Frame(run.frames[std::size_t(i)])->key) {
                if (last >= 0) gap = std::max(gap, i - last);
                last = i;
            }
        }
        EXPECT_EQ(last >= 0, true);
        EXPECT_GT(gap, 0);  // more than one key frame in the run
        EXPECT_LE(gap, c.longestGap);
    }
}

TEST(X264Frames, StreamDecodesWithoutDelayIntoPicturesOfTheOutputSize) {
    const EncodedRun run = encodeRun(320, 240, 30, 1.0 / 60);
    H264Decoder decoder;
    std::size_t pictures = 0;
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        auto images = decoder.decode(run.frames[i]);
        ASSERT_EQ(images.size(), 1u) << "frame " << i << " came out late or not at all";
        EXPECT_EQ(images[0].width, 320);
        EXPECT_EQ(images[0].height, 240);
        // 5 Mbit/s on a tiny picture: close to the input.
        EXPECT_GT(testing::psnr(images[0], run.inputs[i]), 30.0) << "frame " << i;
        ++pictures;
    }
    EXPECT_TRUE(decoder.flush().empty());
    EXPECT_EQ(decoder.delayedPictures(), 0);  // no B-frames, no reordering
    EXPECT_EQ(pictures, run.frames.size());
}

// The pictures are sRGB screens turned into limited-range YCbCr with the BT.601 matrix; without
// a colour description decoders guess BT.709 for HD sizes and shift every colour.
TEST(X264Frames, StreamDescribesTheColoursOfItsPictures) {
    for (const Quality quality : {Quality::economy, Quality::balanced, Quality::sharp}) {
        const OutputSize size = outputSize(1920, 1080, 1, quality);
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const EncodedRun run = encodeRun(size.width, size.height, 2, 1.0 / 60, quality);
        ASSERT_EQ(run.frames.size(), 2u);
        H264Decoder decoder;
        for (const Bytes& frame : run.frames) ASSERT_EQ(decoder.decode(frame).size(), 1u);
        const H264Decoder::Colour colour = decoder.colour();
        EXPECT_EQ(colour.primaries, AVCOL_PRI_BT709);  // sRGB's primaries
        EXPECT_EQ(colour.transfer, AVCOL_TRC_IEC61966_2_1);
        EXPECT_EQ(colour.matrix, AVCOL_SPC_SMPTE170M);  // BT.601
        EXPECT_EQ(colour.range, AVCOL_RANGE_MPEG);      // limited
    }
}

// What a settled screen relies on: the same picture encoded again comes out closer to it each
// time, at the bit rate of the run. A page of fine dark marks scrolls first, so the last moving
// picture is coarse, as on a real page that stops scrolling.
TEST(X264Frames, EncodingAStillPictureAgainRefinesIt) {
    constexpr int width = 640, height = 360, pageHeight = 4 * height;
    std::vector<std::uint8_t> page(std::size_t(width) * pageHeight);
    unsigned seed = 7;
    for (auto& value : page) {
        seed = seed * 1103515245u + 12345u;
        value = (seed >> 24) % 6 == 0 ? 20 : 235;
    }
    auto encoder = Encoder::create(width, height, Quality::balanced, x264Compressors());
    ASSERT_TRUE(encoder);
    H264Decoder decoder;
    Image shown{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * height)};
    std::vector<double> quality;
    double time = 100;
    for (int i = 0; i < 30; ++i) {
        const int top = std::min(i, 19) * 13;  // scrolls for 20 frames, then stays
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* px = &shown.bgra[(std::size_t(y) * width + x) * 4];
                px[0] = px[1] = px[2] = page[std::size_t(y + top) * width + x];
                px[3] = 255;
            }
        auto frame = encoder->encode(toI420(shown), time += 1.0 / 60);
        ASSERT_TRUE(frame);
        auto images = decoder.decode(*frame);
        ASSERT_EQ(images.size(), 1u);
        quality.push_back(testing::psnr(images[0], shown));
    }
    const double first = quality[19];
    EXPECT_LT(first, 25.0) << "the scrolling page was not coarse; the test shows nothing";
    for (int i = 21; i < 30; ++i) EXPECT_GE(quality[i], quality[i - 1] - 0.05) << "repeat " << i - 19;
    EXPECT_GT(quality[29], first + 5.0) << "from " << first;
}

TEST(X264Frames, PicturesOfAnotherSizeOrLayoutAreRefused) {
    auto compressor = makeX264Compressor(H264Settings{320, 240, 5'000'000, 60, 45, 2});
    ASSERT_TRUE(compressor);
    EXPECT_FALSE(compressor->encode(Picture(PixelLayout::i420, 160, 120), 1));
    EXPECT_FALSE(compressor->encode(Picture(PixelLayout::bgra, 320, 240), 1));
    EXPECT_FALSE(makeX264Compressor(H264Settings{321, 240, 5'000'000, 60, 45, 2}));
}

}  // namespace
}  // namespace tidewell::common
