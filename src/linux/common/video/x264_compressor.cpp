#include "linux/common/video/x264_compressor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

extern "C" {
#include <x264.h>
}

#include "linux/common/video/encoder_threads.h"

namespace tidewell::common {
namespace {

constexpr int millisecondsPerSecond = 1000;

class X264Compressor final : public H264Compressor {
public:
    X264Compressor(x264_t* encoder, const H264Settings& settings) : encoder_(encoder), settings_(settings) {}
    ~X264Compressor() override { x264_encoder_close(encoder_); }
    X264Compressor(const X264Compressor&) = delete;
    X264Compressor& operator=(const X264Compressor&) = delete;

    bool readHeaders() {
        x264_nal_t* nals = nullptr;
        int count = 0;
        if (x264_encoder_headers(encoder_, &nals, &count) < 0) return false;
        for (int i = 0; i < count; ++i) {
            const x264_nal_t& nal = nals[i];
            if (nal.i_payload <= 4) continue;
            // Without Annex B each unit starts with its 4-byte length: keep the raw unit.
            std::vector<std::uint8_t> raw(nal.p_payload + 4, nal.p_payload + nal.i_payload);
            if (nal.i_type == NAL_SPS) sps_ = std::move(raw);
            if (nal.i_type == NAL_PPS) pps_ = std::move(raw);
        }
        return !sps_.empty() && !pps_.empty();
    }

    std::optional<H264Output> encode(const Picture& picture, Loop::Seconds time) override {
        if (picture.layout() != PixelLayout::i420 || picture.width() != settings_.width ||
            picture.height() != settings_.height)
            return std::nullopt;
        x264_picture_t in;
        x264_picture_init(&in);
        in.img.i_csp = X264_CSP_I420;
        in.img.i_plane = 3;
        for (int p = 0; p < 3; ++p) {
            // x264 only reads its input planes.
            in.img.plane[p] = const_cast<std::uint8_t*>(picture.plane(p));
            in.img.i_stride[p] = picture.stride(p);
        }
        // Timestamps must rise strictly; pictures can come closer than a millisecond apart.
        const auto stamp = static_cast<std::int64_t>(std::llround(time * millisecondsPerSecond));
        lastPts_ = started_ ? std::max(stamp, lastPts_ + 1) : stamp;
        in.i_pts = lastPts_;
        const bool keyDue = !started_ || time - lastKey_ >= settings_.maxKeyIntervalSeconds;
        in.i_type = keyDue ? X264_TYPE_IDR : X264_TYPE_AUTO;
        started_ = true;

        x264_picture_t out;
        x264_nal_t* nals = nullptr;
        int count = 0;
        const int size = x264_encoder_encode(encoder_, &nals, &count, &in, &out);
        if (size <= 0 || count <= 0) return std::nullopt;
        if (out.b_keyframe) lastKey_ = time;
        // With Annex B off the units of one picture lie back to back, each behind its length.
        return H264Output{sps_, pps_, {nals[0].p_payload, static_cast<std::size_t>(size)}, out.b_keyframe != 0};
    }

private:
    x264_t* encoder_;
    H264Settings settings_;
    std::vector<std::uint8_t> sps_;
    std::vector<std::uint8_t> pps_;
    bool started_ = false;
    std::int64_t lastPts_ = 0;
    Loop::Seconds lastKey_ = 0;
};

}  // namespace

std::unique_ptr<H264Compressor> makeX264Compressor(const H264Settings& settings, const std::string& preset) {
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2 ||
        settings.bitRate <= 0 || settings.frameRate <= 0)
        return nullptr;
    x264_param_t param;
    if (x264_param_default_preset(&param, preset.c_str(), "zerolatency") < 0) return nullptr;
    param.i_log_level = X264_LOG_NONE;
    param.i_width = settings.width;
    param.i_height = settings.height;
    param.i_csp = X264_CSP_I420;
    param.i_fps_num = static_cast<std::uint32_t>(std::lround(settings.frameRate));
    param.i_fps_den = 1;
    // Rate control by frame count, not timestamps: timestamps would need the next picture
    // before a frame comes out (one frame of delay). Idle screens send fewer frames, which
    // only lowers the bit rate.
    param.b_vfr_input = 0;
    param.i_timebase_num = 1;
    param.i_timebase_den = millisecondsPerSecond;
    param.i_bframe = 0;
    param.i_keyint_max = settings.maxKeyInterval;
    param.rc.i_rc_method = X264_RC_ABR;
    param.rc.i_bitrate = static_cast<int>(settings.bitRate / 1000);  // kbit/s
    // A floor on the quantiser: on a mostly still screen the average rate would otherwise buy
    // pictures far finer than anyone sees. Measured: a fifth less on typed text, nothing
    // changed on scrolling or video, where the quantiser stays above it anyway.
    param.rc.i_qp_min = 20;
    // What the pictures are: sRGB screens turned into limited-range YCbCr with the BT.601
    // matrix (libyuv's ARGBToI420). Unsaid, decoders take BT.709 for HD sizes.
    param.vui.i_colorprim = 1;   // BT.709 primaries, those of sRGB
    param.vui.i_transfer = 13;   // IEC 61966-2-1 (sRGB)
    param.vui.i_colmatrix = 6;   // SMPTE 170M (BT.601)
    param.vui.b_fullrange = 0;
    param.b_repeat_headers = 0;  // SPS and PPS travel in every frame's own prefix
    param.b_annexb = 0;          // 4-byte big-endian lengths instead of start codes
    // Sliced threads (zero latency's choice) keep zero frame delay.
    param.i_threads = encoderThreads(usableProcessors(), settings.width, settings.height);
    if (x264_param_apply_profile(&param, "main") < 0) return nullptr;
    x264_t* encoder = x264_encoder_open(&param);
    if (!encoder) return nullptr;
    auto compressor = std::make_unique<X264Compressor>(encoder, settings);
    if (!compressor->readHeaders()) return nullptr;
    return compressor;
}

}  // namespace tidewell::common
