#pragma once
// Where presses and key strokes land on an X display, measured against the host's own
// top-level windows. Asked on the main thread, just before a press is posted.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "linux/x11/capture/own_window_frames.h"
#include "linux/x11/desktop/own_window_gate.h"
#include "linux/x11/connection.h"

namespace tidewell::x11 {

class X11OwnWindowTargets final : public OwnWindowTargets {
public:
    // `windows`: the host's top-level X windows, thread-safe; empty means the host has none.
    X11OwnWindowTargets(std::shared_ptr<XConnection> x, std::function<std::vector<std::uint32_t>()> windows)
        : x_(std::move(x)), windows_(std::move(windows)), frames_(*x_) {}

    void setWindows(std::function<std::vector<std::uint32_t>()> windows) { windows_ = std::move(windows); }

    bool ownWindowAt(Point location) override;
    bool ownWindowFocused() override;

private:
    // Whether a window of another program is stacked above `topLevel` (both children of the root).
    bool coveredBy(xcb_window_t other, xcb_window_t topLevel);
    // The window and each of its ancestors below the root, innermost first.
    std::vector<xcb_window_t> lineage(xcb_window_t window);
    bool ownTopLevel(xcb_window_t childOfRoot, const std::vector<std::uint32_t>& windows);
    std::vector<std::uint32_t> windows() const;

    std::shared_ptr<XConnection> x_;
    std::function<std::vector<std::uint32_t>()> windows_;
    OwnWindowFrames frames_;  // the same rectangles the video blacks out
};

}  // namespace tidewell::x11
