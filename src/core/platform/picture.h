#pragma once
// One screen image in memory: BGRA (one plane) or I420 (three planes). Pictures are allocated
// once per stream and reused, so the frame path allocates nothing per frame.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tidewell {

// bgra: bytes B, G, R, A per pixel (libyuv calls this "ARGB"). i420: full-size Y, quarter-size U, V.
enum class PixelLayout { bgra, i420 };

class Picture {
public:
    // Width and height must be even and positive (the capture's output sizes always are).
    Picture(PixelLayout layout, int width, int height) : layout_(layout), width_(width), height_(height) {
        if (layout == PixelLayout::bgra) {
            strides_ = {width * 4, 0, 0};
            storage_.resize(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height));
            planes_ = {storage_.data(), nullptr, nullptr};
        } else {
            const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            strides_ = {width, width / 2, width / 2};
            storage_.resize(luma + 2 * (luma / 4));
            planes_ = {storage_.data(), storage_.data() + luma, storage_.data() + luma + luma / 4};
        }
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Picture(Picture&&) = default;  // the storage moves with its planes
    Picture& operator=(Picture&&) = default;

    PixelLayout layout() const { return layout_; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t* plane(int index) { return planes_[static_cast<std::size_t>(index)]; }
    const std::uint8_t* plane(int index) const { return planes_[static_cast<std::size_t>(index)]; }
    int stride(int index) const { return strides_[static_cast<std::size_t>(index)]; }

private:
    PixelLayout layout_;
    int width_;
    int height_;
    std::vector<std::uint8_t> storage_;
    std::array<std::uint8_t*, 3> planes_{};
    std::array<int, 3> strides_{};
};

}  // namespace tidewell
