#pragma once
// What the accessibility layer tells about the frontmost application: its menus, its focused
// window and its focused control.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/applications.h"
#include "core/platform/geometry.h"

namespace tidewell {

// One item of a top-level menu, as read. Each attribute is none when absent or of another type.
struct MenuItemInfo {
    std::optional<std::string> title;
    std::optional<std::int64_t> virtualKey;  // device keyboard code of its shortcut key
    // Accessibility modifier value: bit 0 Shift, bit 1 Option, bit 2 Control, bit 3 set when
    // the shortcut has no Command key.
    std::optional<std::int64_t> modifiers;
    bool operator==(const MenuItemInfo&) const = default;
};

// A top-level menu of the application's own menu bar (system menus are not included).
struct MenuInfo {
    std::optional<std::string> title;
    std::vector<MenuItemInfo> items;
    bool operator==(const MenuInfo&) const = default;
};

class AccessibleWindow {
public:
    virtual ~AccessibleWindow() = default;
    // Top-left corner of the window frame in desktop coordinates; none when unreadable.
    virtual std::optional<Point> position() = 0;
    using Moved = std::function<void(bool moved)>;
    // Asks for the window frame's top-left corner to go to `topLeft`. `done` learns on the main
    // thread whether it went (false: the window refused, or is gone), at most once, maybe before
    // this returns; the window manager may take a while to answer, and nothing waits for it
    // meanwhile. Destroying the window first drops the answer; `done` must not destroy it.
    virtual void moveTo(Point topLeft, Moved done) = 0;
};

class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
    virtual bool isPasswordField() = 0;  // the password-text role (a secure text field)
    virtual std::optional<bool> focused() = 0;
    virtual bool editable() = 0;
    virtual bool setText(const std::string& utf8) = 0;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;
    // none when the application has no readable menu bar.
    virtual std::optional<std::vector<MenuInfo>> menus(const RunningApp& app) = 0;
    virtual std::unique_ptr<AccessibleWindow> focusedWindow(const RunningApp& app) = 0;
    virtual std::unique_ptr<AccessibleElement> focusedElement(const RunningApp& app) = 0;
};

// Whether this process may inject input and read other applications (the Accessibility right).
class AccessibilityPermission {
public:
    virtual ~AccessibilityPermission() = default;
    virtual bool trusted() = 0;
};

}  // namespace tidewell
