#pragma once
// A wlroots desktop (sway and others): displays from xdg-output and pictures through screencopy,
// each over connections of their own to the compositor; applications from desktop entries and
// menus through AT-SPI, which need no display server.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/desktop_backend.h"
#include "core/platform/loop.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/wlroots/capture/wlroots_screen_source.h"
#include "linux/wlroots/desktop/unable_parts.h"
#include "linux/wlroots/displays/wlroots_displays.h"

namespace tidewell::wlroots {

class WlrootsDesktopBackend final : public DesktopBackend {
public:
    // None when the compositor cannot be reached. `waylandDisplay` empty: $WAYLAND_DISPLAY.
    // `loop` must outlive it.
    static std::unique_ptr<WlrootsDesktopBackend> open(Loop& loop, const std::string& waylandDisplay = {});

    std::shared_ptr<Displays> displays() override { return displays_; }
    std::shared_ptr<ScreenSource> screens() override { return screens_; }
    EventPoster& events() override { return events_; }
    SessionPower& power() override { return power_; }
    Applications& applications() override { return applications_; }
    Accessibility& accessibility() override { return accessibility_; }
    AccessibilityPermission& permission() override { return permission_; }
    std::unique_ptr<Clipboard> clipboard() override { return nullptr; }
    // A Wayland client cannot tell where its windows are, so they cannot be kept out.
    bool hidesOwnWindows() const override { return false; }
    void protectOwnWindows(std::function<std::vector<std::uint32_t>()>) override {}

private:
    WlrootsDesktopBackend(Loop& loop, std::shared_ptr<WlrootsDisplays> displays, const std::string& waylandDisplay);

    std::shared_ptr<WlrootsDisplays> displays_;
    std::shared_ptr<WlrootsScreenSource> screens_;
    UnableEvents events_;
    UnablePower power_;
    apps::DesktopApplications applications_;
    atspi::AtspiAccessibility accessibility_;
    UnablePermission permission_;
};

}  // namespace tidewell::wlroots
