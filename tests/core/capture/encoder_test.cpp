/*
 * Checks the byte layout that Encoder::frame gives and the inputs for which frame and create
 * return nothing. A frame is one mark byte, two 16-bit lengths with the high byte first, the two
 * parameter sets and then the data. For create, a fake compressor factory shares a log with the
 * test: the log shows whether a compressor was built and can make the factory refuse.
 */
#include "core/capture/encoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "fakes/fake_h264_compressor.h"

namespace tidewell {
namespace {

// Counts up from `first` and wraps past 255, so a shifted part shows up in a comparison.
std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t first) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

TEST(EncoderFrame, MarkLengthsParameterSetsThenDataUnchanged) {
    const auto sps = filled(10, 0x67), pps = filled(4, 0x68), data = filled(37, 0);
    const auto frame = Encoder::frame({sps, pps, data, false});
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->size(), 5 + 10 + 4 + 37u);
    EXPECT_EQ((*frame)[0], 0x48);
    EXPECT_EQ((std::vector<std::uint8_t>(frame->begin() + 1, frame->begin() + 5)), (std::vector<std::uint8_t>{0, 10, 0, 4}));
    EXPECT_EQ((std::vector<std::uint8_t>(frame->begin() + 5, frame->begin() + 15)), sps);
    EXPECT_EQ((std::vector<std::uint8_t>(frame->begin() + 15, frame->begin() + 19)), pps);
    EXPECT_EQ((std::vector<std::uint8_t>(frame->begin() + 19, frame->end())), data);
}

TEST(EncoderFrame, LongestParameterSetUsesBothLengthBytes) {
    // 65,535 is the most two bytes can hold. 300 is 1 * 256 + 44, so its bytes must be 0x01, 0x2C
    // in that order.
    const auto sps = filled(65'535, 1), pps = filled(300, 2), data = filled(8, 3);
    const auto frame = Encoder::frame({sps, pps, data, true});
    ASSERT_TRUE(frame);
    EXPECT_EQ((std::vector<std::uint8_t>(frame->begin() + 1, frame->begin() + 5)), (std::vector<std::uint8_t>{0xFF, 0xFF, 0x01, 0x2C}));
}

TEST(EncoderFrame, MissingOrOversizeParameterSetsGiveNothing) {
    const auto ok = filled(4, 1), empty = std::vector<std::uint8_t>{}, big = filled(65'536, 1), data = filled(8, 3);
    struct Case { const std::vector<std::uint8_t>& sps; const std::vector<std::uint8_t>& pps; const std::vector<std::uint8_t>& data; };
    // Each case has one part at fault, either empty or, at 65,536 bytes, one too long for its
    // length field.
    for (const Case& c : {Case{empty, ok, data}, Case{ok, empty, data}, Case{big, ok, data}, Case{ok, big, data}, Case{ok, ok, empty}}) {
        EXPECT_FALSE(Encoder::frame({c.sps, c.pps, c.data, false})) << c.sps.size() << "/" << c.pps.size() << "/" << c.data.size();
    }
}

TEST(EncoderCreate, RefusesSizesOutsideThe32BitRangeWithoutAskingTheCompressor) {
    auto log = std::make_shared<testing::FakeH264Log>();
    const auto factory = testing::fakeCompressors(log);
    // Widened to 64 bits before the addition, since 2,147,483,648 would overflow 32.
    constexpr std::int64_t huge = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    EXPECT_FALSE(Encoder::create(huge, 1080, Quality::balanced, factory));
    EXPECT_FALSE(Encoder::create(1920, -2, Quality::balanced, factory));
    EXPECT_TRUE(log->built.empty());
    EXPECT_TRUE(Encoder::create(1600, 900, Quality::balanced, factory));
    // The same size has just succeeded, so only the compressor's refusal can make this call fail.
    log->refuse = true;
    EXPECT_FALSE(Encoder::create(1600, 900, Quality::balanced, factory));
}

}  // namespace
}  // namespace tidewell
