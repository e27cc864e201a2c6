/*
 * Turns each frame from the host into a BGRA image, choosing the path by the first byte. An H.264
 * frame is checked and split, rebuilt as a start-code stream, and pushed through libavcodec, whose
 * pictures are then converted by swscale; a JPEG frame goes through TurboJPEG in one call. The
 * H.264 decoder keeps state from frame to frame, so frames must come in stream order, while JPEG
 * frames stand alone.
 */
#include "device/viewer/frame_decoder.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <turbojpeg.h>

namespace tidewell::device {

// The five-byte header is the mark and two big-endian 16-bit lengths. With s = 10 and p = 4 the
// parameter sets fill bytes 5 to 18, and the first NAL length starts at byte 19. A frame with
// parameter sets but no NAL unit is refused.
std::optional<H264Parts> splitH264Frame(const Bytes& frame) {
    if (frame.size() < 5 || frame[0] != 0x48) return std::nullopt;
    const std::size_t s = (std::size_t{frame[1]} << 8) | frame[2];
    const std::size_t p = (std::size_t{frame[3]} << 8) | frame[4];
    if (s == 0 || p == 0 || 5 + s + p > frame.size()) return std::nullopt;
    H264Parts parts;
    parts.sps.assign(frame.begin() + 5, frame.begin() + 5 + static_cast<long>(s));
    parts.pps.assign(frame.begin() + 5 + static_cast<long>(s), frame.begin() + 5 + static_cast<long>(s + p));
    std::size_t at = 5 + s + p;
    if (at == frame.size()) return std::nullopt;
    while (at < frame.size()) {
        if (frame.size() - at < 4) return std::nullopt;
        const std::size_t n = (std::size_t{frame[at]} << 24) | (std::size_t{frame[at + 1]} << 16) |
                              (std::size_t{frame[at + 2]} << 8) | frame[at + 3];
        at += 4;
        // The bytes left are compared with n, rather than at + n with the size, so a huge length
        // cannot wrap the sum. A zero length is refused too, since the next line but one reads the
        // unit's first byte.
        if (n == 0 || n > frame.size() - at) return std::nullopt;
        parts.nals.emplace_back(frame.begin() + static_cast<long>(at), frame.begin() + static_cast<long>(at + n));
        // The low five bits of the first byte are the unit type: 0x65 & 0x1F gives 5.
        if ((frame[at] & 0x1F) == 5) parts.key = true;
        at += n;
    }
    return parts;
}

struct H264Decoder::State {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    SwsContext* scaler = nullptr;

    // Takes pictures until libavcodec has none ready, which may be straight away. Each image owns
    // its pixels, because the next receive reuses the picture.
    std::vector<Image> drain() {
        std::vector<Image> images;
        while (avcodec_receive_frame(context, picture) == 0) {
            Image image{picture->width, picture->height, {}};
            image.bgra.resize(static_cast<std::size_t>(image.width) * 4 * static_cast<std::size_t>(image.height));
            // The scaler is kept until the size or pixel format changes, when this call replaces
            // it. Source and target sizes are equal, so it converts the format without resizing.
            scaler = sws_getCachedContext(scaler, picture->width, picture->height,
                                          static_cast<AVPixelFormat>(picture->format), picture->width,
                                          picture->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            std::uint8_t* planes[1] = {image.bgra.data()};
            int strides[1] = {image.width * 4};
            sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes, strides);
            images.push_back(std::move(image));
        }
        return images;
    }
};

H264Decoder::H264Decoder() : state_(new State) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) throw std::runtime_error("no H.264 decoder");
    state_->context = avcodec_alloc_context3(codec);
    state_->context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Frame threading would hold pictures back, so a single thread goes with the low-delay flag.
    state_->context->thread_count = 1;
    if (avcodec_open2(state_->context, codec, nullptr) < 0) throw std::runtime_error("cannot open the decoder");
    state_->packet = av_packet_alloc();
    state_->picture = av_frame_alloc();
}

// The scaler is still null if no picture was ever converted, which sws_freeContext accepts.
H264Decoder::~H264Decoder() {
    sws_freeContext(state_->scaler);
    av_frame_free(&state_->picture);
    av_packet_free(&state_->packet);
    avcodec_free_context(&state_->context);
    delete state_;
}

std::vector<Image> H264Decoder::decode(const Bytes& frame) {
    const auto parts = splitH264Frame(frame);
    if (!parts) return {};
    // The wire carries raw units; the decoder takes an Annex B stream.
    Bytes annexB;
    // Each unit gets a four-byte start code in place of its length prefix. The parameter sets go
    // in first, because the slices refer to them.
    const auto add = [&](const Bytes& nal) {
        annexB.insert(annexB.end(), {0, 0, 0, 1});
        annexB.insert(annexB.end(), nal.begin(), nal.end());
    };
    add(parts->sps);
    add(parts->pps);
    for (const auto& nal : parts->nals) add(nal);
    // av_new_packet also adds the zeroed padding that libavcodec needs after the data, which a
    // bare pointer to annexB would lack.
    if (av_new_packet(state_->packet, static_cast<int>(annexB.size())) < 0) return {};
    std::copy(annexB.begin(), annexB.end(), state_->packet->data);
    const int sent = avcodec_send_packet(state_->context, state_->packet);
    av_packet_unref(state_->packet);
    if (sent < 0) return {};
    return state_->drain();
}

std::vector<Image> H264Decoder::flush() {
    // A null packet starts draining, after which the decoder takes no more packets. Call this at
    // the end of the stream.
    avcodec_send_packet(state_->context, nullptr);
    return state_->drain();
}

int H264Decoder::delayedPictures() const { return state_->context->has_b_frames; }

H264Decoder::Colour H264Decoder::colour() const {
    const AVCodecContext* c = state_->context;
    return {c->color_primaries, c->color_trc, c->colorspace, c->color_range};
}

std::optional<Image> decodeJpeg(const Bytes& jpeg) {
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    std::optional<Image> result;
    if (tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height,
                            &subsampling, &colourspace) == 0) {
        Image image{width, height, {}};
        image.bgra.resize(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height));
        // The result is filled only after the whole decode succeeds, so a failure here or in the
        // header gives none. BGRX leaves the fourth byte of each pixel without a meaning, so it
        // must not be read as alpha.
        if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), image.bgra.data(), width,
                          width * 4, height, TJPF_BGRX, 0) == 0)
            result = std::move(image);
    }
    tjDestroy(handle);
    return result;
}

FrameDecoder::Result FrameDecoder::decode(const Bytes& frame) {
    Result result;
    if (!frame.empty() && frame[0] == 0xFF) {
        result.image = decodeJpeg(frame);
    } else if (!frame.empty() && frame[0] == 0x48) {
        auto pictures = h264_.decode(frame);
        // One frame can release several pictures; the newest is shown and the others are dropped.
        if (!pictures.empty()) result.image = std::move(pictures.back());
        // A frame with a broken layout counts here as well as one the decoder gives nothing for.
        // If three such frames come in a row, only the first result has askForJpeg set, as the
        // flag is never cleared.
        if (!result.image && !askedForJpeg_) result.askForJpeg = askedForJpeg_ = true;
    }
    return result;
}

}  // namespace tidewell::device
