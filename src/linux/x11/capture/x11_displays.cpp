#include "linux/x11/capture/x11_displays.h"

#include "linux/x11/capture/capture_connection.h"
#include "linux/x11/capture/x11_monitors.h"
#include "core/platform/screen_stream.h"

namespace tidewell::x11 {

X11Displays::X11Displays(std::string displayName) : displayName_(std::move(displayName)) {}
X11Displays::~X11Displays() = default;

XConnection& X11Displays::connection() {
    if (!connection_ || connection_->broken()) {
        connection_.reset();
        connection_ = openCaptureConnection(displayName_);
    }
    return *connection_;
}

MonitorListing X11Displays::read() {
    std::lock_guard lock(mutex_);
    return readMonitors(connection());
}

std::vector<DisplayInfo> X11Displays::list() { return read().displays; }

std::uint32_t X11Displays::mainDisplay() {
    try {
        return read().main;
    } catch (const ScreenError&) {
        return 0;
    }
}

bool X11Displays::screenAccess() {
    try {
        std::lock_guard lock(mutex_);
        XConnection& x = connection();
        // Reading one pixel of the root window is what capturing needs.
        Reply<xcb_get_image_reply_t> pixel(xcb_get_image_reply(
            x.get(), xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), 0, 0, 1, 1, ~0u), nullptr));
        return pixel != nullptr;
    } catch (const ScreenError&) {
        return false;
    }
}

}  // namespace tidewell::x11
