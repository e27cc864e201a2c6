/*
 * Answers display queries from the display server's list, taken anew at each call; when listing
 * throws, callers get no screens or no bounds instead of an exception, the same as for an unknown
 * display id.
 */
#include "headless/x11_desktop.h"

namespace tidewell {

std::vector<Screen> X11Desktop::screens() {
    try {
        return screensOf(displays_->list());
    } catch (const std::exception&) {  // the display server went away: no screens
        return {};
    }
}

std::optional<Bounds> X11Desktop::bounds(std::uint32_t display) {
    try {
        for (const auto& d : displays_->list()) {
            if (d.id == display)
                return Bounds{static_cast<double>(d.bounds.x), static_cast<double>(d.bounds.y),
                              static_cast<double>(d.bounds.width), static_cast<double>(d.bounds.height)};
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace tidewell
