/*
 * Puts windows with known pixels on an X server over its own connection, so that a capture made
 * through another connection can be compared with them. `show` creates, maps and paints a window
 * and remembers its id for the destructor; `paint`, `lower` and `movePointer` end in a round trip,
 * so their effect is in place on the server when they return. Callers check `ok()` before they ask
 * for the size. The two image makers fill the unpadded BGRA rows that `paint` sends.
 */
#pragma once
// Drives a private test X server for the capture tests: a full-screen window showing a known
// pattern, extra windows, and the pointer. Only ever used on the test servers (Xvfb, Xorg
// dummy), never on a real desktop.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "decoding/decoding.h"

namespace tidewell::testing {

class TestDesktop {
public:
    explicit TestDesktop(const std::string& display) {
        int screenNumber = 0;
        c_ = xcb_connect(display.c_str(), &screenNumber);
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        // Points into the setup data of `c_`, so it is valid only until the disconnect.
        screen_ = it.data;
    }
    ~TestDesktop() {
        for (auto w : windows_) xcb_destroy_window(c_, w);
        // The round trip has the windows gone from the server before the next test opens its own.
        xcb_aux_sync();
        xcb_disconnect(c_);
    }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    bool ok() const { return c_ && !xcb_connection_has_error(c_) && screen_; }
    int width() const { return screen_->width_in_pixels; }
    int height() const { return screen_->height_in_pixels; }

    // An override-redirect window (no window manager involved) showing `image` at (x, y).
    std::uint32_t show(int x, int y, const Image& image) {
        const xcb_window_t w = xcb_generate_id(c_);
        // The server reads these in the order of the mask bits: the back pixel first, then
        // override-redirect.
        const std::uint32_t values[] = {screen_->black_pixel, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(image.width),
                          static_cast<std::uint16_t>(image.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        // Mapped before it is painted, as X keeps nothing that is drawn into an unmapped window.
        xcb_map_window(c_, w);
        windows_.push_back(w);
        paint(w, image);
        return w;
    }

    void paint(std::uint32_t window, const Image& image) {
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        xcb_create_gc(c_, gc, window, 0, nullptr);
        // A core X request holds at most 262,140 bytes, so the image goes out in strips of about
        // 200,000. At 1920 pixels wide a strip has 200,000 / 7,680 = 26 rows, and 1080 rows take
        // 41 full strips and one of 14. The width must be above 0, as it divides here.
        const int rowsPerStrip = std::max(1, 200'000 / (image.width * 4));
        for (int y = 0; y < image.height; y += rowsPerStrip) {
            const int rows = std::min(rowsPerStrip, image.height - y);
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<std::uint16_t>(image.width),
                          static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, screen_->root_depth,
                          static_cast<std::uint32_t>(image.width * 4 * rows),
                          image.bgra.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4);
        }
        xcb_free_gc(c_, gc);
        xcb_aux_sync();
    }

    // Puts a window at the bottom of the stack, under every other.
    void lower(std::uint32_t window) {
        const std::uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        xcb_aux_sync();
    }

    void movePointer(int x, int y) {
        xcb_warp_pointer(c_, XCB_NONE, screen_->root, 0, 0, 0, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        xcb_aux_sync();
    }

    // Waits until the server has handled everything sent so far.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::vector<xcb_window_t> windows_;
};

// Desktop-like content: soft gradients, hard-edged blocks and thin lines.
inline Image desktopPattern(int width, int height, int shift = 0) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * std::size_t(height))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &image.bgra[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            // `shift` moves the blocks but neither the gradients nor the lines: with 60, x = 60
            // falls in column 1 instead of 0. Blue is never below 60, so no pixel of the pattern
            // is black and black in a picture must come from elsewhere.
            const int bx = (x + shift) / 120, by = y / 90;
            const bool block = (bx + by) % 3 == 0;
            const bool line = (y % 45) == 0;
            px[0] = static_cast<std::uint8_t>(block ? 200 : 60 + (x * 120) / width);
            px[1] = static_cast<std::uint8_t>(block ? 180 : 40 + (y * 160) / height);
            px[2] = static_cast<std::uint8_t>(line ? 20 : (block ? 60 : 150));
            px[3] = 255;
        }
    }
    return image;
}

inline Image solid(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * std::size_t(height))};
    for (std::size_t i = 0; i < image.bgra.size(); i += 4) {
        image.bgra[i] = b;
        image.bgra[i + 1] = g;
        image.bgra[i + 2] = r;
        image.bgra[i + 3] = 255;
    }
    return image;
}

}  // namespace tidewell::testing
