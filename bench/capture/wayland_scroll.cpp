/*
 * Builds a picture twice the window's width once, then shows a window-sized cut of it at a moving
 * offset, or at offset 0 for a still picture.
 */
#include "wayland_scroll.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "linux/wlroots/support/wayland_painter.h"
#include "private_display.h"

namespace tidewell::bench {

void scrollOnWayland(const std::string& socket, const std::string& output, int width, int height, bool moving,
                     long* drawn) {
    testing::WaylandPainter painter(socket, output);
    if (!painter.configured() || painter.width() != width || painter.height() != height) return;
    const std::vector<std::uint8_t> wide = desktopPattern(width * 2, height);
    testing::Image frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * std::size_t(height))};
    const auto draw = [&](int offset) {
        for (int y = 0; y < height; ++y)
            std::copy_n(&wide[(std::size_t(y) * std::size_t(width) * 2 + std::size_t(offset)) * 4], width * 4,
                        &frame.bgra[std::size_t(y) * std::size_t(width) * 4]);
        return painter.show(frame);
    };
    if (!draw(0)) return;
    if (!moving) {
        // Returning would destroy the painter, so a still picture stays in this loop.
        for (;;) {
            painter.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    for (long picture = 1;; ++picture) {
        // The remainder keeps the offset below width, so each row's copy ends inside the
        // double-width row.
        if (!draw(static_cast<int>((picture * scrollStep) % width))) return;
        // The picture drawn at offset 0 is not counted.
        __atomic_add_fetch(drawn, 1, __ATOMIC_RELAXED);
    }
}

}  // namespace tidewell::bench
