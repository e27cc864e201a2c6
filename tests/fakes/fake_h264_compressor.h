#pragma once
// An H.264 compressor that "compresses" a picture into one NAL unit holding the picture's first
// byte, with fixed parameter sets (10 and 4 bytes). It records what it was given and can be
// told to drop a given call, to mark given calls as key frames, or the factory to refuse.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/h264_compressor.h"

namespace tidewell::testing {

struct FakeH264Log {
    std::vector<H264Settings> built;
    std::vector<std::uint8_t> shades;  // first byte of each picture given to encode()
    std::vector<Loop::Seconds> times;
    int dropAt = -1;                   // 0-based call that returns nothing (-1: never)
    std::vector<int> keysAt;           // 0-based calls after the first that give key frames
    bool refuse = false;               // the factory returns null
};

class FakeH264Compressor : public H264Compressor {
public:
    explicit FakeH264Compressor(std::shared_ptr<FakeH264Log> log) : log_(std::move(log)) {}

    std::optional<H264Output> encode(const Picture& picture, Loop::Seconds time) override {
        const int call = static_cast<int>(log_->shades.size());
        log_->shades.push_back(picture.plane(0)[0]);
        log_->times.push_back(time);
        if (call == log_->dropAt) return std::nullopt;
        data_ = {0, 0, 0, 2, call == 0 ? std::uint8_t{0x65} : std::uint8_t{0x41}, picture.plane(0)[0]};
        const bool key = call == 0 || std::find(log_->keysAt.begin(), log_->keysAt.end(), call) != log_->keysAt.end();
        return H264Output{sps_, pps_, data_, key};
    }

private:
    std::shared_ptr<FakeH264Log> log_;
    std::vector<std::uint8_t> sps_{0x67, 0x4d, 0, 0x1f, 1, 2, 3, 4, 5, 6};
    std::vector<std::uint8_t> pps_{0x68, 0xee, 0x3c, 0x80};
    std::vector<std::uint8_t> data_;
};

inline H264CompressorFactory fakeCompressors(std::shared_ptr<FakeH264Log> log) {
    return [log](const H264Settings& settings) -> std::unique_ptr<H264Compressor> {
        log->built.push_back(settings);
        if (log->refuse) return nullptr;
        return std::make_unique<FakeH264Compressor>(log);
    };
}

}  // namespace tidewell::testing
