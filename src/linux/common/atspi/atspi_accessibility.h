#pragma once
// Menus and the focused control of the frontmost application through AT-SPI; its focused
// window through the desktop's windows (EWMH on X11). Linux menu bars hold only the application's own menus (no system or
// application menu comes first), so no item is skipped.
#include <memory>

#include "core/platform/accessibility.h"
#include "core/platform/desktop_windows.h"

namespace tidewell::common {

class AtspiAccessibility : public Accessibility {
public:
    // `windows` may be null: then there is no focused window.
    explicit AtspiAccessibility(std::shared_ptr<DesktopWindows> windows);

    // Whether the accessibility bus answers at all.
    bool available();

    std::optional<std::vector<MenuInfo>> menus(const RunningApp& app) override;
    std::unique_ptr<AccessibleWindow> focusedWindow(const RunningApp& app) override;
    std::unique_ptr<AccessibleElement> focusedElement(const RunningApp& app) override;

private:
    std::shared_ptr<DesktopWindows> windows_;
};

}  // namespace tidewell::common
