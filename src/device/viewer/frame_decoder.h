#pragma once
// Pictures back from what the host sends: H.264 frames in the host's wire layout (a mark, the
// two parameter sets, then NAL units with 4-byte lengths) through libavcodec, and JPEG frames
// through TurboJPEG, both into BGRA images.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/protocol/bytes.h"

namespace tidewell::device {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;  // width * 4 bytes per row
};

// One H.264 frame split into its parts; nothing when the layout is broken (wrong mark,
// lengths that overrun, NAL lengths that do not add up to the frame exactly).
struct H264Parts {
    Bytes sps;
    Bytes pps;
    std::vector<Bytes> nals;  // without their length prefixes
    bool key = false;         // holds an IDR slice (type 5)
};
std::optional<H264Parts> splitH264Frame(const Bytes& frame);

// Decodes frames of one stream in order; one image per decoded picture.
class H264Decoder {
public:
    H264Decoder();
    ~H264Decoder();
    H264Decoder(const H264Decoder&) = delete;
    H264Decoder& operator=(const H264Decoder&) = delete;
    // Pictures that came out for this frame (the decoder may hold none back: zero delay).
    std::vector<Image> decode(const Bytes& frame);
    std::vector<Image> flush();
    int delayedPictures() const;
    // The colour description of the stream decoded so far, as libavcodec's enumeration values
    // (AVColorPrimaries, AVColorTransferCharacteristic, AVColorSpace, AVColorRange).
    struct Colour {
        int primaries = 0;
        int transfer = 0;
        int matrix = 0;
        int range = 0;
    };
    Colour colour() const;

private:
    struct State;
    State* state_;
};

std::optional<Image> decodeJpeg(const Bytes& jpeg);

// Whatever the host sends, frame by frame: H.264 and JPEG told apart by their first byte. The
// first H.264 frame that gives no picture asks, once, for JPEG instead: a stream this decoder
// cannot follow would otherwise leave the picture frozen.
class FrameDecoder {
public:
    struct Result {
        std::optional<Image> image;
        bool askForJpeg = false;  // send `jpegFallback` now
    };
    Result decode(const Bytes& frame);
    bool askedForJpeg() const { return askedForJpeg_; }

private:
    H264Decoder h264_;
    bool askedForJpeg_ = false;
};

}  // namespace tidewell::device
