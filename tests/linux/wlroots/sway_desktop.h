#pragma once
// The private sway test desktop: its sockets from the environment, swaymsg against it, and
// its known layout (HEADLESS-1 640x480 at 0,0 and HEADLESS-2 480x360 at 640,0).
#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform/geometry.h"
#include "e2e/process.h"

namespace tidewell::testing {

inline const char* swayWayland() { return std::getenv("TIDEWELL_TEST_SWAY_WAYLAND"); }
inline const char* swaySocket() { return std::getenv("TIDEWELL_TEST_SWAYSOCK"); }
inline bool swayRuns() { return std::getenv("TIDEWELL_TEST_SWAY") && swayWayland() && swaySocket(); }

inline const std::vector<Rect>& swayLayout() {
    static const std::vector<Rect> layout = {{0, 0, 640, 480}, {640, 0, 480, 360}};
    return layout;
}

// Runs one sway command; its output (a JSON reply).
inline std::string swaymsg(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"-r", "-s", swaySocket()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    e2e::Process process("/usr/bin/swaymsg", all);
    process.wait();
    return process.transcript();
}

}  // namespace tidewell::testing
