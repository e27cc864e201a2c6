#pragma once
// The controller's view of the X desktop from the display server alone: displays and the Screen
// Recording stand-in. The answers that come from the input injector (Accessibility, the
// frontmost application, battery, loopback devices) are those of no injector until it is wired.
#include <memory>

#include "capture/x11_displays.h"
#include "sharing/parts.h"

namespace tidewell {

class X11Desktop : public DesktopState {
public:
    explicit X11Desktop(std::shared_ptr<X11Displays> displays) : displays_(std::move(displays)) {}
    std::vector<Screen> screens() override;
    std::uint32_t mainDisplay() override { return displays_->mainDisplay(); }
    std::optional<Bounds> bounds(std::uint32_t display) override;
    bool screenAccess() override { return displays_->screenAccess(); }
    bool accessibility() override { return false; }
    std::optional<std::string> frontmostApp() override { return std::nullopt; }
    std::optional<std::int64_t> batteryLevel() override { return std::nullopt; }
    std::map<std::uint32_t, std::string> loopbacks() override { return {}; }

private:
    std::shared_ptr<X11Displays> displays_;
};

}  // namespace tidewell
