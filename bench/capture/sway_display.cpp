/*
 * Starts a private sway of the given size and has Animation run scrollOnWayland on its HEADLESS-1
 * output.
 */
#include "sway_display.h"

#include "wayland_scroll.h"

namespace tidewell::bench {

SwayDisplay::SwayDisplay(int width, int height) : sway_(width, height), width_(width), height_(height) {}

void SwayDisplay::show(bool moving) {
    animation_.start([&](long* drawn) { scrollOnWayland(socket(), "HEADLESS-1", width_, height_, moving, drawn); });
}

}  // namespace tidewell::bench
