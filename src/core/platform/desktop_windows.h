#pragma once
// The desktop's windows as its window system knows them: the one holding the focus, whose it
// is, and a handle that moves it. Each desktop backend implements it (EWMH on X11) and hands it
// to the services that name the frontmost application and move its windows, so those services
// speak no window-system protocol themselves.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/accessibility.h"

namespace tidewell {

// How the window system classes a window (X: WM_CLASS; Wayland: the app id in both).
struct WindowClass {
    std::string instance;
    std::string name;
};

struct FrontWindow {
    std::int64_t pid = 0;  // 0: not known
    std::optional<WindowClass> windowClass;
};

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // The window holding the focus; none when no window has it.
    virtual std::optional<FrontWindow> front() = 0;
    // A handle on the window holding the focus, reading and moving its frame; null without one.
    virtual std::unique_ptr<AccessibleWindow> frontHandle() = 0;
};

}  // namespace tidewell
