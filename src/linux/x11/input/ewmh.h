#pragma once
// The active window as the window manager reports it (EWMH), its process and class, and a
// window handle that reads and sets the frame's position.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "linux/x11/connection.h"
#include "core/platform/accessibility.h"
#include "core/platform/desktop_windows.h"

namespace tidewell::x11 {

// _NET_ACTIVE_WINDOW; without a window manager, the top-level window holding the focus.
// XCB_WINDOW_NONE when there is none.
xcb_window_t activeWindow(XConnection& x);
std::optional<std::int64_t> windowPid(XConnection& x, xcb_window_t window);

std::optional<WindowClass> windowClass(XConnection& x, xcb_window_t window);

// A top-level window; position and moves are those of its frame (decorations included).
class EwmhWindow : public AccessibleWindow {
public:
    EwmhWindow(std::shared_ptr<XConnection> x, xcb_window_t window) : x_(std::move(x)), window_(window) {}
    std::optional<Point> position() override;
    bool moveTo(Point topLeft) override;

private:
    std::shared_ptr<XConnection> x_;
    xcb_window_t window_;
};

// The desktop's windows through EWMH on one connection.
class EwmhDesktopWindows final : public DesktopWindows {
public:
    explicit EwmhDesktopWindows(std::shared_ptr<XConnection> x) : x_(std::move(x)) {}
    std::optional<FrontWindow> front() override;
    std::unique_ptr<AccessibleWindow> frontHandle() override;

private:
    std::shared_ptr<XConnection> x_;
};

}  // namespace tidewell::x11
