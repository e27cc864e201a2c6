#pragma once
// The active window as the window manager reports it (EWMH), its process and class, and a
// window handle that reads and sets the frame's position.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "linux/x11/connection.h"
#include "linux/x11/input/window_move_watch.h"
#include "core/platform/accessibility.h"
#include "core/platform/desktop_windows.h"

namespace tidewell::x11 {

// _NET_ACTIVE_WINDOW; without a window manager, the top-level window holding the focus.
// XCB_WINDOW_NONE when there is none.
xcb_window_t activeWindow(XConnection& x);
std::optional<std::int64_t> windowPid(XConnection& x, xcb_window_t window);

std::optional<WindowClass> windowClass(XConnection& x, xcb_window_t window);

// A top-level window; position and moves are those of its frame (decorations included). A move
// the window manager carries out is answered when the frame gets there; one it refuses, after
// moveDeadline. The answer comes from the main loop (Qt's), which keeps running meanwhile.
class EwmhWindow : public AccessibleWindow {
public:
    EwmhWindow(std::shared_ptr<XConnection> x, xcb_window_t window);
    ~EwmhWindow() override;
    std::optional<Point> position() override;
    void moveTo(Point topLeft, Moved done) override;

    // How long a window manager gets to carry out a move before the window counts as unmovable.
    static constexpr auto moveDeadline = std::chrono::milliseconds(500);

private:
    // Answers when the frame reached `target` or left `before`; at the deadline, in any case.
    void check(bool last);
    void answer(bool moved);

    std::shared_ptr<XConnection> x_;
    xcb_window_t window_;
    std::unique_ptr<WindowMoveWatch> watch_;
    Point target_;
    std::optional<Point> before_;
    Moved done_;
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
