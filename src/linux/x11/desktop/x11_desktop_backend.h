#pragma once
// The X11 desktop: RandR displays and MIT-SHM pictures of one X server, XTest posting behind the
// gate that keeps the device off the host's own windows, session power, desktop entries, AT-SPI
// with the desktop's windows through EWMH, and the XTest permission.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linux/x11/capture/x11_displays.h"
#include "linux/x11/capture/x11_screen_source.h"
#include "linux/common/apps/desktop_applications.h"
#include "linux/common/atspi/atspi_accessibility.h"
#include "linux/x11/desktop/own_window_gate.h"
#include "linux/x11/desktop/x11_own_window_targets.h"
#include "linux/x11/input/ewmh.h"
#include "linux/x11/input/x11_session_power.h"
#include "linux/x11/input/xtest_permission.h"
#include "linux/x11/input/xtest_poster.h"
#include "core/platform/desktop_backend.h"
#include "core/platform/loop.h"

namespace tidewell::x11 {

class X11DesktopBackend final : public DesktopBackend {
public:
    // None when the X server cannot be opened. `display` empty: $DISPLAY. `loop` must outlive it.
    static std::unique_ptr<X11DesktopBackend> open(Loop& loop, const std::string& display = {});

    std::shared_ptr<Displays> displays() override { return displays_; }
    std::shared_ptr<ScreenSource> screens() override { return screens_; }
    EventPoster& events() override { return gate_; }
    SessionPower& power() override { return power_; }
    Applications& applications() override { return applications_; }
    Accessibility& accessibility() override { return accessibility_; }
    AccessibilityPermission& permission() override { return permission_; }
    // Qt's clipboard, on this same X server, serves.
    std::unique_ptr<Clipboard> clipboard() override { return nullptr; }
    bool hidesOwnWindows() const override { return true; }
    void protectOwnWindows(std::function<std::vector<std::uint32_t>()> windows) override {
        targets_.setWindows(std::move(windows));
    }

private:
    X11DesktopBackend(Loop& loop, std::shared_ptr<XConnection> x, const std::string& display);

    std::shared_ptr<XConnection> x_;
    std::shared_ptr<X11Displays> displays_;
    std::shared_ptr<X11ScreenSource> screens_;
    XTestPoster poster_;
    X11OwnWindowTargets targets_;
    OwnWindowGate gate_;  // in front of poster_
    X11SessionPower power_;
    std::shared_ptr<EwmhDesktopWindows> windows_;  // for the applications and accessibility
    common::DesktopApplications applications_;
    common::AtspiAccessibility accessibility_;
    XTestPermission permission_;
};

}  // namespace tidewell::x11
