#pragma once
// A wlroots desktop (sway and others): displays from xdg-output and pictures through screencopy,
// each over connections of their own to the compositor; input and the clipboard over one more,
// dispatched from the main loop (virtual pointer and keyboard, data control); the frontmost
// application, window moves, display sleep and where the host's own windows are through sway's
// IPC where sway runs (those windows are then blacked out of the pictures and the device's
// presses and key strokes kept off them); applications from desktop entries and menus through
// AT-SPI, which need no display server.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/input/own_window_gate.h"
#include "core/platform/desktop_backend.h"
#include "core/platform/loop.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/wlroots/capture/wlroots_screen_source.h"
#include "linux/wlroots/desktop/unable_parts.h"
#include "linux/wlroots/displays/wlroots_displays.h"
#include "linux/wlroots/input/input_globals.h"
#include "linux/wlroots/input/main_loop_connection.h"
#include "linux/wlroots/input/wayland_event_poster.h"
#include "linux/wlroots/sway/sway_desktop_parts.h"
#include "linux/wlroots/sway/sway_own_windows.h"

namespace tidewell::wlroots {

class WlrootsDesktopBackend final : public DesktopBackend {
public:
    // None when the compositor cannot be reached. `waylandDisplay` empty: $WAYLAND_DISPLAY.
    // `loop` must outlive it.
    static std::unique_ptr<WlrootsDesktopBackend> open(Loop& loop, const std::string& waylandDisplay = {});

    std::shared_ptr<Displays> displays() override { return displays_; }
    std::shared_ptr<ScreenSource> screens() override { return screens_; }
    EventPoster& events() override {
        if (gate_) return *gate_;
        if (poster_) return *poster_;
        return unableEvents_;
    }
    SessionPower& power() override { return power_; }
    Applications& applications() override { return applications_; }
    Accessibility& accessibility() override { return accessibility_; }
    AccessibilityPermission& permission() override { return permission_; }
    // Data control's; none when the compositor offers no data control (the toolkit's then).
    std::unique_ptr<Clipboard> clipboard() override;
    // A Wayland client cannot tell where its windows are; sway's tree can, by the host's process.
    // Without sway they are neither kept out nor kept out of the device's reach.
    bool hidesOwnWindows() const override { return ownWindows_ != nullptr; }
    // sway finds the host's windows by its process; the toolkit's list is not needed.
    void protectOwnWindows(std::function<std::vector<std::uint32_t>()>) override {}

private:
    WlrootsDesktopBackend(Loop& loop, std::shared_ptr<WlrootsDisplays> displays, const std::string& waylandDisplay);

    // Input may post when the compositor offered both virtual devices.
    class InputPermission final : public AccessibilityPermission {
    public:
        explicit InputPermission(const WaylandEventPoster* poster) : poster_(poster) {}
        bool trusted() override { return poster_ && poster_->pointerReady() && poster_->keyboardReady(); }

    private:
        const WaylandEventPoster* poster_;
    };

    std::shared_ptr<WlrootsDisplays> displays_;
    std::unique_ptr<MainLoopConnection> input_;  // none when the compositor did not answer
    std::unique_ptr<InputGlobals> globals_;
    std::unique_ptr<WaylandEventPoster> poster_;
    UnableEvents unableEvents_;
    std::optional<SwayIpc> sway_;
    std::shared_ptr<SwayOwnWindows> ownWindows_;  // none without sway; shared with the streams
    std::shared_ptr<WlrootsScreenSource> screens_;
    std::unique_ptr<OwnWindowGate> gate_;  // in front of poster_, where ownWindows_ tells
    SwaySessionPower power_;
    std::shared_ptr<SwayDesktopWindows> windows_;  // none without sway
    common::DesktopApplications applications_;
    common::AtspiAccessibility accessibility_;
    InputPermission permission_;
};

}  // namespace tidewell::wlroots
