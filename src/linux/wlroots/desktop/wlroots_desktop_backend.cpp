#include "linux/wlroots/desktop/wlroots_desktop_backend.h"

#include <cstdio>

#include "core/platform/screen_stream.h"

namespace tidewell::wlroots {

std::unique_ptr<WlrootsDesktopBackend> WlrootsDesktopBackend::open(Loop& loop, const std::string& waylandDisplay) {
    std::shared_ptr<WlrootsDisplays> displays;
    try {
        displays = std::make_shared<WlrootsDisplays>(waylandDisplay);
    } catch (const ScreenError& e) {
        std::fprintf(stderr, "tidewell-host: %s\n", e.what());
        return nullptr;
    }
    return std::unique_ptr<WlrootsDesktopBackend>(new WlrootsDesktopBackend(loop, std::move(displays), waylandDisplay));
}

WlrootsDesktopBackend::WlrootsDesktopBackend(Loop& loop, std::shared_ptr<WlrootsDisplays> displays,
                                             const std::string& waylandDisplay)
    : displays_(std::move(displays)),
      screens_(std::make_shared<WlrootsScreenSource>(waylandDisplay)),
      applications_(loop, nullptr),
      accessibility_(nullptr) {}

}  // namespace tidewell::wlroots
