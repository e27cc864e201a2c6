/*
 * Checks, with tables of worked values, how a quality level and a display's size turn into the
 * picture size, frame interval, bit rate and JPEG quality. The cases share no state and can run in
 * any order.
 */
#include "core/capture/capture_settings.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

TEST(OutputSize, FollowsTargetWidthHeightLimitNativePixelsAndEvenSides) {
    struct Case { double w, h, scale; Quality quality; OutputSize expected; };
    // The second row is 3024x1964 native pixels; at 2560 wide the height comes to 1662.6, cut to
    // 1662. At 960 wide it comes to 623.5, cut to the even 622. A side of zero gives an empty
    // size.
    const Case cases[] = {
        {1920, 1080, 1, Quality::balanced, {1600, 900}},
        {1512, 982, 2, Quality::sharp, {2560, 1662}},
        {1512, 982, 2, Quality::economy, {960, 622}},
        {1280, 800, 1, Quality::sharp, {1280, 800}},      // never above native pixels
        {3840, 2160, 1, Quality::sharp, {2560, 1440}},
        {1080, 3840, 1, Quality::sharp, {606, 2160}},     // portrait: the 2160 height limit
        {1001, 601, 1, Quality::sharp, {1000, 600}},      // odd native sides round down to even
        {0, 1080, 1, Quality::balanced, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outputSize(c.w, c.h, c.scale, c.quality), c.expected)
            << c.w << "x" << c.h << " @" << c.scale << " level " << static_cast<int>(c.quality);
    }
}

TEST(QualityLevels, RatesAndJpegQualities) {
    struct Case { Quality quality; double interval; std::int64_t bits; double jpeg; };
    for (const Case& c : {Case{Quality::economy, 1.0 / 15, 1'200'000, 0.46},
                          Case{Quality::balanced, 1.0 / 60, 5'000'000, 0.72},
                          Case{Quality::sharp, 1.0 / 60, 12'000'000, 0.88}}) {
        EXPECT_DOUBLE_EQ(frameInterval(c.quality), c.interval);
        EXPECT_EQ(bitRate(c.quality), c.bits);
        EXPECT_DOUBLE_EQ(jpegQuality(c.quality), c.jpeg);
    }
}

}  // namespace
}  // namespace tidewell
