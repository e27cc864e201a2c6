#pragma once
// The controller's view of the X desktop and its capture runs, over X11Screens. Input is not
// wired here yet, so accessibility stays false and the input-side answers are empty.
#include <memory>

#include "headless/x11_screens.h"
#include "sharing/parts.h"

namespace tidewell {

class X11Desktop : public DesktopState {
public:
    explicit X11Desktop(Loop& loop) : screens_(loop) {}
    std::vector<Screen> screens() override { return screens_.screens(); }
    std::uint32_t mainDisplay() override { return screens_.mainDisplay(); }
    std::optional<Bounds> bounds(std::uint32_t display) override;
    bool screenAccess() override { return screens_.screenAccess(); }
    bool accessibility() override { return false; }
    std::optional<std::string> frontmostApp() override { return std::nullopt; }
    std::optional<std::int64_t> batteryLevel() override { return std::nullopt; }
    std::map<std::uint32_t, std::string> loopbacks() override { return {}; }

    std::shared_ptr<CaptureRun> newCapture();

private:
    X11Screens screens_;
};

}  // namespace tidewell
