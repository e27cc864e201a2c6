/*
 * Turns a size and format into memory shared with the compositor: the checked dimensions give a
 * byte count, an anonymous file of that length is mapped, and a pool over the same file yields the
 * wl_buffer.
 */
#include "linux/wlroots/capture/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>

namespace tidewell::wlroots {

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, std::uint32_t format, int width, int height, int stride) {
    // Four bytes per pixel are the minimum, so a width of 1920 needs a stride of at least 7680;
    // padding beyond that is accepted.
    if (!shm || width <= 0 || height <= 0 || stride < width * 4) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes > static_cast<std::size_t>(INT32_MAX)) return nullptr;  // a pool's size is 32 bits
    const int fd = memfd_create("tidewell-screen", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<ShmBuffer> b(new ShmBuffer);
    b->pixels_ = static_cast<std::uint8_t*>(address);
    b->bytes_ = bytes;
    b->format_ = format;
    b->width_ = width;
    b->height_ = height;
    b->stride_ = stride;
    // The pool only carries the memory over to the compositor; the buffer keeps it alive there.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    b->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);
    // The mapping outlives the descriptor, and libwayland duplicated it for the pool request, so
    // it can be closed here.
    close(fd);
    return b;
}

ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
}

}  // namespace tidewell::wlroots
