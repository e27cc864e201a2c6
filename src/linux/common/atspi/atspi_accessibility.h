#pragma once
// Menus and the focused control of the frontmost application through AT-SPI; its focused
// window through EWMH. Linux menu bars hold only the application's own menus (no system or
// application menu comes first), so no item is skipped.
#include <memory>

#include "linux/x11/connection.h"
#include "core/platform/accessibility.h"

namespace tidewell::atspi {

class AtspiAccessibility : public Accessibility {
public:
    // `x` may be null: then there is no focused window.
    explicit AtspiAccessibility(std::shared_ptr<x11::XConnection> x);

    // Whether the accessibility bus answers at all.
    bool available();

    std::optional<std::vector<MenuInfo>> menus(const RunningApp& app) override;
    std::unique_ptr<AccessibleWindow> focusedWindow(const RunningApp& app) override;
    std::unique_ptr<AccessibleElement> focusedElement(const RunningApp& app) override;

private:
    std::shared_ptr<x11::XConnection> x_;
};

}  // namespace tidewell::atspi
