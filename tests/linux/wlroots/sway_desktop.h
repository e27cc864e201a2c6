#pragma once
// More of the sway test desktop for the input, clipboard and IPC tests: its IPC socket, sway's
// JSON replies, and its known layout (HEADLESS-1 640x480 at 0,0 and HEADLESS-2 480x360 at
// 640,0). Where it is and swaymsg come from support/sway.h.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform/geometry.h"
#include "e2e/process.h"
#include "linux/wlroots/support/sway.h"

namespace tidewell::testing {

inline std::string swayIpcSocket() {
    const char* s = std::getenv("TIDEWELL_TEST_SWAYSOCK");
    return s ? s : "";
}

inline const std::vector<Rect>& swayLayout() {
    static const std::vector<Rect> layout = {{0, 0, 640, 480}, {640, 0, 480, 360}};
    return layout;
}

// What sway answers to swaymsg `arguments` (raw JSON).
inline std::string swayReply(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"-r", "-s", swayIpcSocket()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    e2e::Process process("/usr/bin/swaymsg", all);
    process.wait();
    return process.transcript();
}

}  // namespace tidewell::testing
