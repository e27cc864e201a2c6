#pragma once
// The benchmarks' picture on a Wayland compositor: a full-screen window on one output, scrolled
// as on X11 each time the compositor has shown the previous picture (so at most its refresh).
#include <string>

namespace tidewell::bench {

// Draws until killed, counting pictures in `drawn` (shared memory); returns when the window is
// not of the expected size or the compositor goes away.
void scrollOnWayland(const std::string& socket, const std::string& output, int width, int height, bool moving,
                     long* drawn);

}  // namespace tidewell::bench
