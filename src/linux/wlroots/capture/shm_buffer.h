#pragma once
// A wl_shm buffer the compositor copies into: anonymous shared memory mapped here and offered to
// the compositor as one wl_buffer.
#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace tidewell::wlroots {

class ShmBuffer {
public:
    // None when the memory cannot be had. `format` is a wl_shm format code.
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, std::uint32_t format, int width, int height, int stride);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    std::uint8_t* pixels() const { return pixels_; }
    std::uint32_t format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }

private:
    ShmBuffer() = default;

    wl_buffer* buffer_ = nullptr;
    std::uint8_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    std::uint32_t format_ = 0;
    int width_ = 0, height_ = 0, stride_ = 0;
};

}  // namespace tidewell::wlroots
